/*
 * Picks the content type for an asset from its key and its decompressed bytes. An ".svg" name
 * settles it first. Otherwise leading byte signatures are checked: WebP and BMP by hand, then a
 * table in array order. Only when none matches does the key's extension decide.
 */
#include "host/content_type.hpp"

#include <array>
#include <optional>

namespace host {

namespace {

// Returns false when the bytes are too short to hold the signature at `at`, so short files never
// read out of range.
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view sig) {
  if (bytes.size() < at + sig.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i) {
    if (bytes[at + i] != static_cast<std::uint8_t>(sig[i])) return false;
  }
  return true;
}

using namespace std::string_view_literals;

struct Signature {
  std::size_t at;
  std::string_view bytes;
  std::string_view type;
};

// Formats with an unambiguous leading signature. Text formats have none and are left to
// the extension table.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "\0asm"sv, "application/wasm"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1f\x8b\x08"sv, "application/gzip"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
};

std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> bytes) {
  // WebP needs two marks: "RIFF" at offset 0 and "WEBP" at offset 8, with a length field between
  // them.
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return "image/webp";
  // "BM" alone is too common a text beginning; the header's reserved bytes must be zero too.
  if (starts_with(bytes, 0, "BM") && starts_with(bytes, 6, "\x00\x00\x00\x00"sv) && bytes.size() >= 26) {
    return "image/bmp";
  }
  // The first table entry that matches wins.
  for (const Signature& s : kSignatures) {
    if (starts_with(bytes, s.at, s.bytes)) return s.type;
  }
  return std::nullopt;
}

struct Extension {
  std::string_view ext;
  std::string_view type;
};

constexpr std::array kExtensions{
    Extension{"js", "text/javascript"},
    Extension{"css", "text/css"},
    Extension{"html", "text/html"},
    Extension{"json", "application/json"},
    Extension{"txt", "text/plain"},
    Extension{"csv", "text/csv"},
    Extension{"ico", "image/vnd.microsoft.icon"},
    Extension{"bin", "application/octet-stream"},
};

std::string_view type_by_extension(std::string_view key) {
  // "/fonts/a.css" gives "a.css". A key ending in '/' gives an empty name, which has no dot.
  const std::string_view name = key.substr(key.rfind('/') + 1);  // npos + 1 == 0: the whole key
  const auto dot = name.rfind('.');
  // A name without a dot, such as "/LICENSE", is octet-stream, while a dotted name with an
  // extension the table lacks, such as "/page.xyz", falls to text/html below.
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view ext = name.substr(dot + 1);
  for (const Extension& e : kExtensions) {
    if (e.ext == ext) return e.type;
  }
  return "text/html";
}

}  // namespace

std::string_view asset_content_type(std::string_view key, std::span<const std::uint8_t> bytes) {
  // SVG is text with no signature, and the extension table has no "svg" entry, so the name must
  // decide first.
  if (key.ends_with(".svg")) return "image/svg+xml";
  // Content beats the name: a PNG stored as "/img.bin" is served as image/png.
  if (auto type = type_by_signature(bytes)) return *type;
  return type_by_extension(key);
}

}  // namespace host
