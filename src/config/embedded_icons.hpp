// Images compiled into the program (icons/).
#pragma once

#include <cstdint>
#include <span>

namespace talvo::embedded_icons {
std::span<const std::uint8_t> app_icon();   // icons/32x32.png
std::span<const std::uint8_t> tray_icon();  // icons/tray.png
// The assistant's faces, icons/faces/avatar-01.png to avatar-07.png (256 x 256; the first
// six opaque RGB, the seventh RGBA with transparency).
std::span<const std::uint8_t> face_01();
std::span<const std::uint8_t> face_02();
std::span<const std::uint8_t> face_03();
std::span<const std::uint8_t> face_04();
std::span<const std::uint8_t> face_05();
std::span<const std::uint8_t> face_06();
std::span<const std::uint8_t> face_07();
}  // namespace talvo::embedded_icons
