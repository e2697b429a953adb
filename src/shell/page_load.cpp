#include "hooks.hpp"

namespace talvo {

// Page integration is not built yet.
void handle_page_load(host::Window& /*window*/, const host::PageLoadEvent& /*event*/) {}

}  // namespace talvo
