// The framework's own page scripts (scripts/*.js, compiled in as text).
#pragma once

#include <string_view>

namespace host::page_scripts {
// The page's side of events: shellBridge.listen, emit and emitTo.
std::string_view events();
// Called with one event's {event, payload}: hands it to the page's handlers.
std::string_view event_delivery();
}  // namespace host::page_scripts
