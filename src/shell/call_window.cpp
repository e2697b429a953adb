#include "call_window.hpp"

#include "fixed_scripts.hpp"
#include "hooks.hpp"
#include "state.hpp"
#include "state_files.hpp"
#include "text_rules.hpp"
#include "windows.hpp"

namespace talvo {

std::optional<std::filesystem::path> call_mode_file_path(const host::App& app) {
  return state_file_path(app, kCallModeFile);
}

bool voice_mode_from_file(const std::optional<std::string>& content) {
  return content && trim_white_space(*content) == "voice";
}

void set_call_mode(const host::App& app, bool voice) {
  auto& tray = app.state<TrayState>();
  tray.voice.set(voice);
  // Both marks, whatever the click did: choosing the checked item leaves it checked.
  host::App handle = app;
  host::ignore_failure(handle.set_menu_item_checked(tray.text_item, !voice));
  host::ignore_failure(handle.set_menu_item_checked(tray.voice_item, voice));
  // Kept in memory for this run when the file cannot be written.
  save_state_file(app, call_mode_file_path(app), voice ? "voice" : "text");
}

void open_call_from_tray(const host::App& app) {
  open_call(app, app.state<TrayState>().voice.get());
}

void open_call(const host::App& app, bool voice) {
  if (app.state<TrayState>().signed_in.load()) {
    // Shown even when already visible: this is no toggle.
    if (auto window = app.get_window(kCallLabel)) show_call_window(*window, voice);
    return;
  }
  if (auto window = principal_window(app)) show_and_focus(*window);
}

void show_call_window(host::Window& window, bool voice) {
  // Handed over first: the page may still be running it when the window appears.
  host::ignore_failure(window.eval(show_call_js(voice)));
  show_and_focus(window);
}

void toggle_call_window(const host::App& app, bool voice) {
  auto window = app.get_window(kCallLabel);
  if (!window) return;
  // A visibility that cannot be had counts as hidden.
  auto visible = window->is_visible();
  if (visible.ok() && visible.value()) {
    host::ignore_failure(window->hide());
    return;
  }
  show_call_window(*window, voice);
}

void ensure_call_window(const host::App& app) {
  if (app.get_window(kCallLabel)) return;
  const uint32_t principal = principal_index(app);
  auto builder = app.window_builder(kCallLabel, "index.html#call");
  builder.inner_size(680, 220)
      .center()
      .resizable(false)
      .visible(false)
      .transparent(true)
      .decorations(false)
      .always_on_top(true)
      .skip_taskbar(true)
      .disable_drag_drop_handler()
      // A floating composer: no bar, so none of the bar's keys act from it either.
      .menu_bar(false);
  copy_main_window_option(builder, app.config().windows);
  apply_cloud_data_dir(app, builder, principal);
  // The call window shares the principal's web storage, where every page of the front writes
  // back the server it uses: started on another server, it would overwrite the principal's
  // and the principal's next report would list the instance on the wrong host.
  apply_server_script(builder, listed_server(app, principal));
  // Nothing retries a failed creation until the next change of principal or start.
  host::ignore_failure(builder.build());
}

void on_tray_icon_click(host::App& app, const host::TrayEvent& event) {
  if (event.kind != host::TrayEventKind::click || event.button != host::MouseButton::left ||
      event.state != host::ButtonState::up)
    return;
  open_call_from_tray(app);
}

void on_global_shortcut(const host::Shortcut& text, const host::Shortcut& voice, host::App& app,
                        const host::Shortcut& shortcut, host::ShortcutState state) {
  if (state == host::ShortcutState::released) return;
  if (shortcut == text) {
    toggle_call_window(app, false);
  } else if (shortcut == voice) {
    toggle_call_window(app, true);
  }
}

}  // namespace talvo
