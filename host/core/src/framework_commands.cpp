/*
 * Builds, once, the lookup table of the framework's own bridge commands and answers lookups in it.
 * Each command group registers its commands into one commands::Table, then every name in
 * kRefusedToPages is added as refused, and the resulting map is kept for the rest of the program.
 * find_framework_command is the only way in: it looks a name up without building a string and
 * returns a pointer into that map, or nullptr.
 */
#include "framework_commands.hpp"

#include "commands/command_table.hpp"

namespace host {
namespace {

// The framework's own commands that no page may call, all in this one list: each changes a
// window, a web view or the application. They are known, so that a page hears "not allowed"
// rather than "not found". (Facilities name theirs in their own commands().)
constexpr const char* kRefusedToPages[] = {
    // windows
    "host:window.create",
    "host:window.show",
    "host:window.hide",
    "host:window.close",
    "host:window.destroy",
    "host:window.set_focus",
    "host:window.center",
    "host:window.minimize",
    "host:window.unminimize",
    "host:window.maximize",
    "host:window.unmaximize",
    "host:window.toggle_maximize",
    "host:window.set_fullscreen",
    "host:window.set_size",
    "host:window.set_min_size",
    "host:window.set_max_size",
    "host:window.set_size_constraints",
    "host:window.set_position",
    "host:window.set_title",
    "host:window.set_icon",
    "host:window.set_theme",
    "host:window.set_background_color",
    "host:window.set_resizable",
    "host:window.set_maximizable",
    "host:window.set_minimizable",
    "host:window.set_closable",
    "host:window.set_enabled",
    "host:window.set_decorations",
    "host:window.set_shadow",
    "host:window.set_effects",
    "host:window.set_title_bar_style",
    "host:window.set_always_on_top",
    "host:window.set_always_on_bottom",
    "host:window.set_visible_on_all_workspaces",
    "host:window.set_skip_taskbar",
    "host:window.set_content_protected",
    "host:window.set_progress_bar",
    "host:window.set_badge_count",
    "host:window.set_overlay_icon",
    "host:window.set_cursor_grab",
    "host:window.set_cursor_visible",
    "host:window.set_cursor_icon",
    "host:window.set_cursor_position",
    "host:window.set_ignore_cursor_events",
    "host:window.start_resize_dragging",
    "host:window.request_user_attention",
    // web views
    "host:webview.create",
    "host:webview.close",
    "host:webview.show",
    "host:webview.hide",
    "host:webview.navigate",
    "host:webview.reparent",
    "host:webview.print",
    "host:webview.set_zoom",
    "host:webview.set_size",
    "host:webview.set_position",
    "host:webview.set_focus",
    "host:webview.set_auto_resize",
    "host:webview.set_background_color",
    "host:webview.clear_all_browsing_data",
    // the application
    "host:app.show",
    "host:app.hide",
    "host:app.exit",
    "host:app.restart",
    "host:app.set_theme",
    "host:app.set_dock_visibility",
};

// Called only from the static initializer in find_framework_command, so it runs once per process.
std::map<std::string, FacilityCommand, std::less<>> make_table() {
  commands::Table table;
  commands::add_app_commands(table);
  commands::add_event_commands(table);
  commands::add_image_commands(table);
  commands::add_path_commands(table);
  commands::add_window_commands(table);
  commands::add_webview_commands(table);
  commands::add_menu_commands(table);
  commands::add_tray_commands(table);
  // The refused names are entries too, so a lookup finds them and the caller can tell "not
  // allowed" apart from "not found".
  for (const char* name : kRefusedToPages) table.add_refused(name);
  return std::move(table.entries());
}

}  // namespace

// The table is a function-local static, so it is built on the first call and the language makes
// concurrent first callers wait for that one build. It is never changed afterwards, so a returned
// pointer stays valid for the whole program.
const FacilityCommand* find_framework_command(std::string_view name) {
  static const auto table = make_table();
  // std::less<> lets find take the string_view as it is, with no std::string made per lookup.
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace host
