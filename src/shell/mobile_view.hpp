// The phone format: an instance window switched to a phone's size and back.
#pragma once

#include <optional>
#include <utility>

#include "host/app.hpp"

namespace talvo {

// Below this logical width a window counts as being in the phone format.
inline constexpr double kPhoneWidthThreshold = 1180;
inline constexpr host::LogicalSize kPhoneSize{420, 900};

// The window's inner size in logical pixels; nothing when its size or scale is unknown.
std::optional<std::pair<double, double>> logical_inner_width(const host::Window& window);
// Switches the window between the phone format and the size saved when it left a wide one.
void toggle_mobile_view(const host::App& app, host::Window& window);

}  // namespace talvo
