// Fuzzes the URL parser: the input is parsed alone, against a few fixed bases, and (when
// it holds a line feed) as "<base>\n<input>". Every URL must serialise to printable ASCII
// and parse back to the same URL. The form parser and the pattern matcher get the input too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/url.hpp"

namespace {

using host::url::Url;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_url: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

const std::vector<Url>& fixed_bases() {
  static const std::vector<Url> bases = [] {
    std::vector<Url> list;
    for (const char* text :
         {"http://user:pass@example.org:8080/a/b?q#f", "file:///C:/dir/file", "file://host/share/x",
          "sc://host/a/b?c", "sc:opaque?q#f", "sc:/a/b", "about:blank", "blob:https://x/y"}) {
      list.push_back(*host::url::parse(text));
    }
    return list;
  }();
  return bases;
}

bool is_valid_utf8(std::string_view text) {
  // Reject what the URL library never produces: anything the UTF-8 decoder would replace.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    const auto second = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
        (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F)) {
      return false;
    }
    i += length;
  }
  return true;
}

void check(const Url& url) {
  const std::string href = url.href();
  for (char c : href) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) fail("href is not printable ASCII", href);
  }
  const auto again = host::url::parse(href);
  if (!again) fail("href does not parse", href);
  if (again->href() != href) fail("href does not parse back to itself", href + " -> " + again->href());
  if (again->origin() != url.origin() || again->host_kind() != url.host_kind() ||
      again->port() != url.port() || again->has_opaque_path() != url.has_opaque_path() ||
      again->path_segments() != url.path_segments() || again->query() != url.query() ||
      again->fragment() != url.fragment()) {
    fail("reparsed components differ", href);
  }
  if (href.rfind(url.protocol(), 0) != 0) fail("href does not start with the protocol", href);
  if (!url.hash().empty() && href.substr(href.size() - url.hash().size()) != url.hash()) fail("hash", href);
  (void)url.host_with_port();
  (void)url.port_string();
  (void)url.search();
  (void)url.pathname();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto url = host::url::parse(input)) check(*url);
  for (const Url& base : fixed_bases()) {
    if (const auto url = host::url::parse(input, &base)) check(*url);
  }
  // The parser removes line feeds anyway, so one can split the input without hiding much.
  if (const std::size_t newline = input.find('\n'); newline != std::string_view::npos) {
    if (const auto base = host::url::parse(input.substr(0, newline))) {
      if (const auto url = host::url::parse(input.substr(newline + 1), &*base)) check(*url);
      for (const char* pattern : {"https://*", "https://*:*", "mailto:*", "file:*", "sc://*"}) {
        (void)host::url::matches_url_pattern(pattern, *base);
      }
      (void)host::url::matches_url_pattern(input.substr(newline + 1), *base);
    }
  }

  for (const auto& [name, value] : host::url::parse_form_urlencoded(input)) {
    if (!is_valid_utf8(name) || !is_valid_utf8(value)) fail("form output is not UTF-8", input);
  }
  (void)host::url::percent_decode(input);
  return 0;
}
