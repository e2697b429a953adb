#include "page_permissions.hpp"

#include <string>
#include <vector>

namespace talvo {
namespace {

// The framework's harmless queries, dragging the window, its internal toggles, and
// opening addresses; nothing that changes a window, the clipboard, dialogs, links,
// shortcuts or updates.
const char* const kAllowed[] = {
    "host:app.name",
    "host:app.version",
    "host:app.identifier",
    "host:window.inner_size",
    "host:window.outer_position",
    "host:window.scale_factor",
    "host:window.is_focused",
    "host:window.is_visible",
    "host:window.title",
    "host:window.start_dragging",
    "host:window.internal_toggle_maximize",
    "host:webview.internal_toggle_devtools",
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
  capability.global_scopes["opener"] = host::Scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
  return capability;
}

}  // namespace talvo
