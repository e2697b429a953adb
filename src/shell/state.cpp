#include "state.hpp"

namespace talvo {

ProcessValues& process_values() {
  static ProcessValues values;
  return values;
}

}  // namespace talvo
