// The three URL pattern forms a scheme allow-list needs, matched as the URL Pattern
// Standard compiles them: "<scheme>://*" (and "<scheme>:*" for a special scheme) gives
// hostname "*" and, having a hostname but no port, port ""; "<scheme>://*:*" gives
// hostname and port "*"; "<scheme>:*" for other schemes goes straight to the pathname,
// which sets hostname "" and port "". Every component not named is "*".
#include "host/url.hpp"
#include "scheme.hpp"

namespace host::url {

namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Pattern syntax gives '+' (a modifier) and other punctuation a meaning of its own, so
// only schemes of letters, digits, '-' and '.' are read as plain text.
std::optional<std::string> pattern_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
  std::string scheme;
  for (char c : text) {
    if (!is_ascii_alpha(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return std::nullopt;
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return scheme;
}

}  // namespace

bool matches_url_pattern(std::string_view pattern, const Url& url) {
  const std::size_t colon = pattern.find(':');
  if (colon == std::string_view::npos) return false;
  const auto scheme = pattern_scheme(pattern.substr(0, colon));
  if (!scheme) return false;
  const std::string_view rest = pattern.substr(colon + 1);
  bool any_host = false;
  bool any_port = false;
  if (rest == "//*") {
    any_host = true;
  } else if (rest == "//*:*") {
    any_host = any_port = true;
  } else if (rest == "*") {
    any_host = detail::is_special_scheme(*scheme);
  } else {
    return false;
  }
  if (url.scheme() != *scheme) return false;
  if (url.port() && !any_port) return false;  // port "" matches only the default port
  return any_host || url.hostname().empty();
}

}  // namespace host::url
