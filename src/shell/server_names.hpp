// The rules for a server's host name: its shown form, whether it can name a server at all,
// and the acceptance of a bare host typed or linked in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talvo {

// The shown form of a server host: the default API host shows as the default instance's
// name; otherwise a leading "api." is dropped.
std::string display_host(std::string_view server);

// Whether a server host, and its shown form too, could name a server: neither is empty,
// holds a control character or white space, or has an empty label ("." and ".." included;
// one final dot, as in "example.com.", is allowed). Every host that becomes an instance's,
// from a link, a page's report or the `clouds` file, passes this rule.
bool names_server(std::string_view server);

// Accepts a bare host name (as the URL parser would write it) and gives its shown form.
std::optional<std::string> normalize_server(std::string_view text);

}  // namespace talvo
