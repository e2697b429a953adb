// The phone format: an instance window switched to a phone's size and back.
#pragma once

#include "host/app.hpp"

namespace talvo {

// Switches the window between the phone format and the size it had.
void toggle_mobile_view(const host::App& app, host::Window& window);

}  // namespace talvo
