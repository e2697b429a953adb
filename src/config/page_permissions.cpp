#include "page_permissions.hpp"

#include <string>
#include <vector>

namespace talvo {
namespace {

// The framework's harmless operations (the application's identity, events, images, paths,
// queries of windows and web views, the page's own menus and tray icons), dragging the window, its internal
// toggles, and opening addresses; nothing that changes a window, the clipboard, dialogs, links, shortcuts or
// updates.
const char* const kAllowed[] = {
    // application
    "host:app.name",
    "host:app.version",
    "host:app.identifier",
    "host:app.bundle_type",
    "host:app.framework_version",
    "host:app.supports_multiple_windows",
    "host:app.register_listener",
    "host:app.remove_listener",
    // events
    "host:event.listen",
    "host:event.unlisten",
    "host:event.emit",
    "host:event.emit_to",
    // images and resources
    "host:image.new",
    "host:image.from_bytes",
    "host:image.from_path",
    "host:image.rgba",
    "host:image.size",
    "host:resources.close",
    // menus
    "host:menu.new",
    "host:menu.item_new",
    "host:menu.append",
    "host:menu.prepend",
    "host:menu.insert",
    "host:menu.remove",
    "host:menu.remove_at",
    "host:menu.items",
    "host:menu.get",
    "host:menu.set_as_app_menu",
    "host:menu.set_as_window_menu",
    "host:menu.window_menu",
    "host:menu.popup",
    "host:menu.text",
    "host:menu.set_text",
    "host:menu.is_enabled",
    "host:menu.set_enabled",
    "host:menu.is_checked",
    "host:menu.set_checked",
    "host:menu.set_accelerator",
    "host:menu.icon",
    "host:menu.set_icon",
    // paths
    "host:path.resolve_directory",
    "host:path.resolve",
    "host:path.normalize",
    "host:path.join",
    "host:path.dirname",
    "host:path.extname",
    "host:path.basename",
    "host:path.is_absolute",
    // tray icons
    "host:tray.new",
    "host:tray.get_by_id",
    "host:tray.remove_by_id",
    "host:tray.set_icon",
    "host:tray.set_menu",
    "host:tray.set_tooltip",
    "host:tray.set_title",
    "host:tray.set_visible",
    "host:tray.set_show_menu_on_left_click",
    // web views
    "host:webview.all",
    "host:webview.position",
    "host:webview.size",
    "host:webview.internal_toggle_devtools",
    // windows: queries, dragging and the internal maximize toggle
    "host:window.all",
    "host:window.title",
    "host:window.theme",
    "host:window.inner_position",
    "host:window.outer_position",
    "host:window.inner_size",
    "host:window.outer_size",
    "host:window.scale_factor",
    "host:window.is_focused",
    "host:window.is_visible",
    "host:window.is_maximized",
    "host:window.is_minimized",
    "host:window.is_fullscreen",
    "host:window.is_decorated",
    "host:window.is_resizable",
    "host:window.is_maximizable",
    "host:window.is_minimizable",
    "host:window.is_closable",
    "host:window.is_enabled",
    "host:window.is_always_on_top",
    "host:window.is_skip_taskbar",
    "host:window.is_transparent",
    "host:window.current_monitor",
    "host:window.primary_monitor",
    "host:window.available_monitors",
    "host:window.monitor_from_point",
    "host:window.cursor_position",
    "host:window.start_dragging",
    "host:window.internal_toggle_maximize",
};

}  // namespace

host::Result<host::Capability> resolve_capability() {
  const std::vector<std::string> windows(std::begin(kCapabilityWindows), std::end(kCapabilityWindows));
  host::Capability capability;
  for (const char* command : kAllowed)
    capability.allowed[command].push_back(host::CommandGrant{{}, windows, true});
  // The opener's open command: once without a scope, once with command scope 1.
  capability.allowed["host:opener.open_url"] = {host::CommandGrant{{}, windows, true},
                                                host::CommandGrant{1u, windows, true}};
  capability.command_scopes[1] = host::Scope{{"maps:*", "geo:*", "sms:*"}, {}};
  // Outside pages may name any port: "http(s)://*" alone means the default port only.
  capability.global_scopes["opener"] = host::Scope{{"mailto:*", "tel:*", "http://*:*", "https://*:*"}, {}};
  return capability;
}

}  // namespace talvo
