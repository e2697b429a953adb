// The page bridge on a window's content manager: the relay in its own script world, the
// page's window.shellBridge, then the window's page scripts, all at document start in the
// top frame; and the message handler that hands calls to the core and replies to them.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace host::gtk {

struct WindowState;

void install_page_bridge(WebKitUserContentManager* content, WindowState* state,
                         const std::vector<std::string>& page_scripts);

}  // namespace host::gtk
