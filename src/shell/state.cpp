#include "state.hpp"

namespace talvo {

ProcessValues& process_values() {
  static ProcessValues values;
  return values;
}

uint32_t principal_index(const host::App& app) {
  return app.state<Clouds>().with([](CloudList& c) { return c.principal; });
}

}  // namespace talvo
