// The talvo link forms: one parser per form, the start-up action of a link, and the query and
// character-set rules they share. Pure: each takes a parsed link and gives a record or
// nothing, never an error. Comparisons are byte for byte; lengths are in bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/url.hpp"
#include "link_types.hpp"

namespace talvo {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// A sign-in link: talvo://auth/login?cloud=<host>#secret=<secret>.
std::optional<ParsedAuthLink> parse_auth_link(const host::url::Url& link);
// A navigation link (hosts new, node, docs, tasks), with an optional cloud query.
std::optional<ParsedNavLink> parse_nav_link(const host::url::Url& link);
// The route a document link names: "fiche:<id>" or "conv:<id>".
std::optional<std::string> node_link_target(const host::url::Url& link);
// An OAuth return's payload: "result:<receipt>", or one of the four connect values.
std::optional<std::string> parse_oauth_return(const host::url::Url& link);
// An SSO return's payload: "sso_code=<code>" or "sso_error=<error>".
std::optional<std::string> parse_sso_return(const host::url::Url& link);
// What a link asks of the principal page once it has loaded.
std::optional<StartupAction> parse_startup_link(const host::url::Url& link);

// The decoded value of the first query pair whose decoded key is `key`.
std::optional<std::string> query_param(const host::url::Url& link, std::string_view key);
// The first pair whose key is "connect".
std::optional<std::pair<std::string, std::string>> find_connect_param(const QueryPairs& pairs);

// Every byte an ASCII letter, digit, '-', '.' or '_' (the empty text passes).
bool is_result_text(std::string_view text);
// The same, with '~' as well.
bool is_sso_code_text(std::string_view text);

}  // namespace talvo
