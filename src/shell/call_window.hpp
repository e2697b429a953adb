// The call window: a small borderless window above all others with the front's call
// composer, on the principal instance's web data; the call mode (text or voice) chosen in
// the tray and kept in the file `call-mode`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/app.hpp"

namespace talvo {

// The roaming data directory's "call-mode"; nothing when that directory cannot be had.
std::optional<std::filesystem::path> call_mode_file_path(const host::App& app);
// The mode a `call-mode` file's content gives: voice exactly for "voice" once trimmed.
bool voice_mode_from_file(const std::optional<std::string>& content);

// Stores the mode, sets both tray check items whatever the menu did, writes the file.
void set_call_mode(const host::App& app, bool voice);
void open_call_from_tray(const host::App& app);
// Signed in: shows the call window in that mode; signed out: the principal's window.
void open_call(const host::App& app, bool voice);
// Hands the page the show script, then shows and focuses the window.
void show_call_window(host::Window& window, bool voice);
// Hides the call window when it is visible, else shows it in that mode.
void toggle_call_window(const host::App& app, bool voice);
// Creates the call window, hidden, when none exists.
void ensure_call_window(const host::App& app);
// The tray icon's handler: a release of the left button opens the call.
void on_tray_icon_click(host::App& app, const host::TrayEvent& event);

}  // namespace talvo
