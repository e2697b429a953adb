#include "hooks.hpp"

namespace talvo {

// The shell's state, windows, menus and tray are not built yet.
host::Result<void> setup_app(host::App& /*app*/) { return {}; }

}  // namespace talvo
