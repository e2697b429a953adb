// The tray icon and its menu, made once by setup.
#pragma once

#include <cstdint>
#include <span>

#include "host/app.hpp"

namespace talvo {

// The tray menu, with "Texte" or "Vocal" checked for the call mode.
host::Menu build_tray_menu(bool voice);
// Reads the call mode, registers TrayState, creates the icon from the PNG image with the
// tooltip "Talvo" and the menu; a bad image or an icon that cannot be made is the error.
// Without a notification area to reach, it says so in one line on standard error and the
// program goes on without the icon.
host::Result<void> setup_tray(host::App& app, std::span<const uint8_t> png);

}  // namespace talvo
