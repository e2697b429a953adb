// The bridge's two page scripts (scripts/bridge_page.js, scripts/bridge_relay.js) and the
// names they share with the backend.
#pragma once

#include <string_view>

namespace host::gtk {

namespace bridge_scripts {
// The page's window.shellBridge, in the page's own script world.
std::string_view page();
// The relay holding the message handler, in kBridgeWorld.
std::string_view relay();
}  // namespace bridge_scripts

// Must match window.webkit.messageHandlers.<name> in bridge_relay.js.
inline constexpr const char* kBridgeHandler = "shellBridge";
inline constexpr const char* kBridgeWorld = "talvo-bridge";

}  // namespace host::gtk
