#include "hooks.hpp"

namespace talvo {

// Menu actions are not built yet.
void handle_menu_event(host::App& /*app*/, const std::string& /*id*/) {}

}  // namespace talvo
