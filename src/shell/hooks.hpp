// The shell's hooks into the framework, registered by the start-up sequence.
#pragma once

#include <string>
#include <vector>

#include "host/app.hpp"
#include "host/shortcut.hpp"

namespace talvo {

// The two global shortcuts: Alt+Space opens the call window for text, Ctrl+Shift+Space
// for voice.
inline const host::Shortcut kCallTextShortcut{host::modifiers::alt, "Space"};
inline const host::Shortcut kCallVoiceShortcut{host::modifiers::control | host::modifiers::shift, "Space"};

bool handle_invoke(host::Invoke& invoke);
void handle_menu_event(host::App& app, const std::string& id);
void handle_page_load(host::Window& window, const host::PageLoadEvent& event);
host::Result<void> setup_app(host::App& app);
void handle_window_event(host::Window& window, const host::WindowEvent& event);
void handle_second_instance(host::App& app, std::vector<std::string> args, std::string cwd);
void on_global_shortcut(const host::Shortcut& text, const host::Shortcut& voice, host::App& app,
                        const host::Shortcut& shortcut, host::ShortcutState state);

}  // namespace talvo
