#include "hooks.hpp"

namespace talvo {

// Window-event handling is not built yet.
void handle_window_event(host::Window& /*window*/, const host::WindowEvent& /*event*/) {}

}  // namespace talvo
