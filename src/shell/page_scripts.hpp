// The scripts the shell hands to pages. Each is a readable .js template in scripts/,
// compiled in, whose values are filled in only through the JSON literal encoder (texts) or
// as decimal numbers: nothing in a value can leave its literal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo {

// Raises the page event `name` with a string detail.
std::string dispatch_event_js(std::string_view name, std::string_view detail);
// Moves the page to a route by its location hash.
std::string set_hash_js(std::string_view target);
// The sign-in script for an auth link: cloud is the instance's host (no scheme, no path).
// The secret reaches only this script; callers never log or keep its text elsewhere.
std::string auth_link_js(std::string_view cloud, std::string_view secret);

// A message from the call window for a page that has just loaded: raised once the front says
// its signed-in screen is up.
std::string kept_call_js(std::string_view text);

// Injected into every freshly loaded instance page, in this order.
std::string session_script();
std::string avatar_script();
std::string instance_report_script(uint32_t index);
// Injected into the call window's page.
std::string call_window_session_script();
// Run at document start in an instance window that knows its server.
std::string server_script(std::string_view server);

}  // namespace talvo
