// Images compiled into the program (icons/).
#pragma once

#include <cstdint>
#include <span>

namespace talvo::embedded_icons {
std::span<const std::uint8_t> app_icon();   // icons/32x32.png
std::span<const std::uint8_t> tray_icon();  // icons/tray.png
}  // namespace talvo::embedded_icons
