// The bridge's two page scripts (scripts/bridge_page.js, scripts/bridge_relay.js) and the
// names they share with the backend.
#pragma once

namespace host::gtk {

// The page's window.shellBridge, in the page's own script world.
extern const char* const kBridgePageScript;
// The relay holding the message handler, in kBridgeWorld.
extern const char* const kBridgeRelayScript;

// Must match window.webkit.messageHandlers.<name> in bridge_relay.js.
inline constexpr const char* kBridgeHandler = "shellBridge";
inline constexpr const char* kBridgeWorld = "talvo-bridge";

}  // namespace host::gtk
