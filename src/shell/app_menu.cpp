#include "app_menu.hpp"

namespace talvo {

// The menu bar is not built yet: there is nothing to rebuild.
void rebuild_app_menu(const host::App& /*app*/) {}

}  // namespace talvo
