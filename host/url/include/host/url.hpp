// URLs as the WHATWG URL Standard defines them: parsing (with an optional base URL),
// serialisation, the components and the JavaScript-style getters, origins, the
// application/x-www-form-urlencoded parser, and a deliberately small URL pattern matcher.
//
// Input is UTF-8; bytes that are not valid UTF-8 are read as U+FFFD, the way a browser
// reads them. Every input gives a URL or std::nullopt, whatever its size or content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::url {

// What a URL's host is. `none`: no host (e.g. "mailto:x"); `empty`: the empty host
// (e.g. "file:///x"); `opaque`: the host of a non-special URL, kept percent-encoded.
enum class HostKind { none, domain, ipv4, ipv6, opaque, empty };

namespace detail {
// The URL record the parser builds. Url gives read-only access to it.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised: IPv6 in brackets, IPv4 dotted
  HostKind host_kind = HostKind::none;
  std::optional<std::uint16_t> port;  // never the scheme's default port
  bool has_opaque_path = false;
  std::string opaque_path;        // when has_opaque_path
  std::vector<std::string> path;  // otherwise: the segments, percent-encoded
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};
}  // namespace detail

class Url;

// Parses input against base (when given). std::nullopt is the standard's failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

class Url {
 public:
  // The record's components, as the standard names them.
  const std::string& scheme() const { return record_.scheme; }  // without ':'
  const std::string& username() const { return record_.username; }
  const std::string& password() const { return record_.password; }
  const std::optional<std::string>& host() const { return record_.host; }
  HostKind host_kind() const { return record_.host_kind; }
  std::optional<std::uint16_t> port() const { return record_.port; }
  bool has_opaque_path() const { return record_.has_opaque_path; }
  // The path's segments; empty when the path is opaque (see pathname()).
  const std::vector<std::string>& path_segments() const { return record_.path; }
  const std::optional<std::string>& query() const { return record_.query; }
  const std::optional<std::string>& fragment() const { return record_.fragment; }
  bool is_special() const;

  std::string href() const;      // the URL serialiser's output
  std::string pathname() const;  // the serialised path
  std::string origin() const;    // serialised origin; "null" when opaque

  // The getters of JavaScript's URL, so results compare one to one with browsers'.
  std::string protocol() const;        // scheme + ':'
  std::string host_with_port() const;  // the "host" getter
  std::string hostname() const;
  std::string port_string() const;
  std::string search() const;  // "" or '?' + query
  std::string hash() const;    // "" or '#' + fragment

 private:
  explicit Url(detail::UrlRecord record) : record_(std::move(record)) {}
  friend std::optional<Url> parse(std::string_view input, const Url* base);

  detail::UrlRecord record_;
};

// application/x-www-form-urlencoded parsing: pieces split at '&' (empty ones skipped),
// name and value split at the first '=', '+' read as space, both percent-decoded and
// read as UTF-8 (invalid sequences become U+FFFD).
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

// Percent-decodes input: "%XX" with two hex digits becomes that byte, anything else is
// kept. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view input);

// Whether url matches a URL pattern, with the URL Pattern Standard's meaning, for the
// three forms a scheme allow-list needs (scheme: ASCII letter, then letters, digits, '-', '.'):
//   "<scheme>://*"    any URL of that scheme whose port is the scheme's default (or none);
//                     host, user, password, path, query and fragment are free.
//   "<scheme>://*:*"  any URL of that scheme, whatever its port.
//   "<scheme>:*"      the same as "<scheme>://*" when the scheme is special (http, https,
//                     ws, wss, ftp, file); otherwise, also no host: "mailto:*" matches
//                     "mailto:a@b" but not "mailto://h/a".
// A pattern's scheme is compared case-insensitively (patterns canonicalise it). Every
// other form (named groups, regular expressions, fixed hosts, ports or paths, '+' in the
// scheme, a base URL) is not supported and returns false.
bool matches_url_pattern(std::string_view pattern, const Url& url);

}  // namespace host::url
