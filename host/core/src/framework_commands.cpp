#include "framework_commands.hpp"

#include "commands/command_table.hpp"

namespace host {
namespace {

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
  // Known so that pages are told "not allowed": they change a window or the application,
  // which no page may do.
  for (const char* name :
       {"host:window.set_size", "host:window.set_position", "host:window.set_title", "host:window.show",
        "host:window.hide", "host:window.close", "host:window.destroy", "host:window.set_focus",
        "host:window.minimize", "host:window.maximize", "host:window.set_always_on_top",
        "host:window.set_fullscreen", "host:webview.create", "host:webview.navigate", "host:webview.set_zoom",
        "host:app.show", "host:app.hide", "host:app.exit", "host:app.restart"}) {
    table.add_refused(name);
  }
  return std::move(table.entries());
}

}  // namespace

const FacilityCommand* find_framework_command(std::string_view name) {
  static const auto table = make_table();
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace host
