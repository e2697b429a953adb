/*
 * Recognises the talvo link forms and turns each into a checked record or nothing. Each parser
 * first checks scheme and host, reads the query through query_pairs, and checks values against
 * fixed word lists, byte caps and the result character set; a cloud value goes through
 * normalize_server. parse_startup_link tries the navigation, OAuth and SSO parsers in that order
 * and maps the first match to a start-up action.
 */
#include "link_parsing.hpp"

#include <algorithm>

#include "server_names.hpp"

namespace talvo {
namespace {

constexpr std::string_view kScheme = "talvo";
// Byte caps on connection_result and sso_code values; a longer value fails its whole link.
constexpr size_t kMaxConnectionResult = 8192;
constexpr size_t kMaxSsoCode = 512;
constexpr std::string_view kSecretPrefix = "secret=";

bool has_host(const host::url::Url& link, std::string_view host) {
  return link.scheme() == kScheme && link.host() && *link.host() == host;
}

QueryPairs query_pairs(const host::url::Url& link) {
  // A link with no query gives no pairs.
  if (!link.query()) return {};
  return host::url::parse_form_urlencoded(*link.query());
}

bool is_result_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

}  // namespace

bool is_result_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_result_char);
}

bool is_sso_code_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return is_result_char(c) || c == '~'; });
}

std::optional<std::string> query_param(const host::url::Url& link, std::string_view key) {
  // Only the first pair with the key counts; later duplicates are ignored.
  for (auto& [k, v] : query_pairs(link))
    if (k == key) return std::move(v);
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> find_connect_param(const QueryPairs& pairs) {
  for (const auto& pair : pairs)
    if (pair.first == "connect") return pair;
  return std::nullopt;
}

std::optional<ParsedAuthLink> parse_auth_link(const host::url::Url& link) {
  if (!has_host(link, "auth") || link.pathname() != "/login") return std::nullopt;
  const QueryPairs pairs = query_pairs(link);
  if (pairs.size() != 1 || pairs[0].first != "cloud") return std::nullopt;
  auto cloud = normalize_server(pairs[0].second);
  if (!cloud) return std::nullopt;
  const auto& fragment = link.fragment();
  // A missing fragment, or one that is just "secret=", fails the link.
  if (!fragment || !fragment->starts_with(kSecretPrefix) || fragment->size() == kSecretPrefix.size())
    return std::nullopt;
  // Verbatim: the sign-in script hands the secret to the server exactly as the link carried it.
  std::string secret = fragment->substr(kSecretPrefix.size());
  // A secret holding '&' or '=' fails the link rather than being cut short.
  if (secret.find_first_of("&=") != std::string::npos) return std::nullopt;
  return ParsedAuthLink{std::move(*cloud), std::move(secret)};
}

std::optional<std::string> node_link_target(const host::url::Url& link) {
  const std::string path = link.pathname();
  if (!path.starts_with('/')) return std::nullopt;
  const std::string_view rest = std::string_view(path).substr(1);
  const size_t slash = rest.find('/');
  // Example: "/abc" gives "fiche:abc", "/conversation/42/x" gives "conv:42", "/doc/7" gives
  // "fiche:7"; only the first two segments count.
  if (slash == std::string_view::npos) return "fiche:" + std::string(rest);
  const std::string_view first = rest.substr(0, slash);
  std::string_view second = rest.substr(slash + 1);
  second = second.substr(0, second.find('/'));
  return (first == "conversation" ? "conv:" : "fiche:") + std::string(second);
}

std::optional<ParsedNavLink> parse_nav_link(const host::url::Url& link) {
  if (link.scheme() != kScheme || !link.host()) return std::nullopt;
  const std::string& host = *link.host();
  const std::string path = link.pathname();
  const std::string remainder = path.substr(std::min(path.find_first_not_of('/'), path.size()));
  ParsedNavLink nav;
  if (host == "new") {
    nav.target = remainder.empty() ? "home" : "home/" + remainder;
  } else if (host == "node") {
    auto target = node_link_target(link);
    if (!target) return std::nullopt;
    nav.target = std::move(*target);
  } else if (host == "docs" || host == "tasks") {
    // docs and tasks ignore their path.
    nav.target = host;
  } else {
    return std::nullopt;
  }
  if (auto cloud = query_param(link, "cloud")) {
    // A cloud that names no host fails the link: it must not land in another instance.
    auto shown = normalize_server(*cloud);
    if (!shown) return std::nullopt;
    nav.cloud = std::move(*shown);
  }
  return nav;
}

std::optional<std::string> parse_oauth_return(const host::url::Url& link) {
  if (!has_host(link, "oauth-return")) return std::nullopt;
  const QueryPairs pairs = query_pairs(link);
  for (const auto& [key, value] : pairs) {
    // The first connection_result pair decides: if its value fails the checks the link fails, with
    // no fallback to connect.
    if (key != "connection_result") continue;
    if (value.empty() || value.size() > kMaxConnectionResult || !is_result_text(value)) return std::nullopt;
    return "result:" + value;
  }
  // connect is read only when no connection_result pair exists, and only the four listed values
  // pass.
  auto connect = find_connect_param(pairs);
  if (!connect || !one_of(connect->second, {"ok", "denied", "failed", "invalid"})) return std::nullopt;
  return connect->second;
}

std::optional<std::string> parse_sso_return(const host::url::Url& link) {
  if (!has_host(link, "sso-return")) return std::nullopt;
  // A present sso_code takes precedence over sso_error, and an invalid code fails the link.
  if (auto code = query_param(link, "sso_code")) {
    if (code->empty() || code->size() > kMaxSsoCode || !is_sso_code_text(*code)) return std::nullopt;
    return "sso_code=" + *code;
  }
  auto error = query_param(link, "sso_error");
  if (!error || !one_of(*error, {"refused", "cancelled", "idp_error", "wrong_tenant", "invitation_expired"}))
    return std::nullopt;
  return "sso_error=" + *error;
}

std::optional<StartupAction> parse_startup_link(const host::url::Url& link) {
  if (auto nav = parse_nav_link(link)) {
    // A navigation link that names a cloud gives no start-up action, and the OAuth and SSO parsers
    // are not tried for it.
    if (nav->cloud) return std::nullopt;
    return StartupAction{StartupAction::Kind::hash, std::move(nav->target)};
  }
  // The page fetches the outcome itself on its tools screen; the payload is not carried.
  if (parse_oauth_return(link)) return StartupAction{StartupAction::Kind::hash, "outils"};
  if (auto sso = parse_sso_return(link)) return StartupAction{StartupAction::Kind::sso, std::move(*sso)};
  return std::nullopt;
}

}  // namespace talvo
