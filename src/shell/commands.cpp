#include "hooks.hpp"

namespace talvo {

// The shell's page commands are not built yet: every command is unknown.
bool handle_invoke(host::Invoke& /*invoke*/) {
  return false;
}

}  // namespace talvo
