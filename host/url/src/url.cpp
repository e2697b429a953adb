// Url: parsing entry point, serialised views of the record, and origins.
#include "host/url.hpp"

#include "parser.hpp"
#include "percent_encoding.hpp"
#include "scheme.hpp"
#include "serializer.hpp"

namespace host::url {

// A null base parses without one; any parse failure becomes nullopt.
std::optional<Url> parse(std::string_view input, const Url* base) {
  auto record = detail::basic_url_parse(input, base != nullptr ? &base->record_ : nullptr);
  if (!record) return std::nullopt;
  return Url(std::move(*record));
}

bool Url::is_special() const {
  return detail::is_special_scheme(record_.scheme);
}

std::string Url::href() const {
  return detail::serialize_url(record_);
}

std::string Url::pathname() const {
  return detail::serialize_path(record_);
}

std::string Url::origin() const {
  const std::string& scheme = record_.scheme;
  if (scheme == "blob") {
    // A blob URL's path is the URL of its creator; only web origins carry over.
    const auto path_url = parse(pathname());
    if (path_url && (path_url->scheme() == "http" || path_url->scheme() == "https")) {
      return path_url->origin();
    }
    return "null";
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss") {
    // host_with_port leaves out the port when the record has none.
    return scheme + "://" + host_with_port();
  }
  return "null";  // file: and every other scheme have opaque origins
}

std::string Url::protocol() const {
  return record_.scheme + ':';
}

std::string Url::host_with_port() const {
  // A host-less URL yields an empty string rather than failing.
  if (!record_.host) return {};
  if (!record_.port) return *record_.host;
  return *record_.host + ':' + std::to_string(*record_.port);
}

std::string Url::hostname() const {
  return record_.host.value_or(std::string{});
}

std::string Url::port_string() const {
  return record_.port ? std::to_string(*record_.port) : std::string{};
}

std::string Url::search() const {
  // An empty query gives "" just like an absent one, while href still writes a bare "?".
  if (!record_.query || record_.query->empty()) return {};
  return '?' + *record_.query;
}

std::string Url::hash() const {
  // As in search, an empty fragment gives "", though href still keeps a trailing '#'.
  if (!record_.fragment || record_.fragment->empty()) return {};
  return '#' + *record_.fragment;
}

std::string percent_decode(std::string_view input) {
  return detail::percent_decode_bytes(input);
}

}  // namespace host::url
