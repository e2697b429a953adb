/*
 * Checks the order in which asset_content_type decides. A .svg name comes first, then a byte
 * signature at the start of the content, then an extension table. An extension outside the table
 * gives text/html, and a last path part with no dot gives application/octet-stream.
 */
#include "host/content_type.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Copies exactly size() bytes of the view, embedded NULs included.
std::vector<std::uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

using namespace std::string_view_literals;

TEST(ContentType, SvgNameThenSignatureThenExtension) {
  // 30 bytes in all (2 + 4 + 4 + 20), so the 25-byte prefix below falls one short of what a bitmap
  // needs.
  const std::string bmp_header =
      "BM" + std::string(4, '\x10') + std::string(4, '\0') + std::string(20, '\x01');
  // The sv suffix keeps embedded NULs in content; a plain literal turned into a string_view ends
  // at the first one.
  const struct {
    std::string_view key;
    std::string_view content;
    std::string_view type;
  } cases[] = {
      {"/a.svg", "\x89PNG\r\n\x1a\n...."sv, "image/svg+xml"},  // the name decides first
      {"/a.svg", "<svg/>", "image/svg+xml"},
      {"/a.png", "\x89PNG\r\n\x1a\n...."sv, "image/png"},
      {"/a.bin", "\x89PNG\r\n\x1a\n...."sv, "image/png"},  // signature before extension
      {"/a.jpg", "\xff\xd8\xff\xe0....", "image/jpeg"},
      {"/a.gif", "GIF89a....", "image/gif"},
      {"/a.webp", "RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
      {"/a.wav", "RIFF\x10\0\0\0WAVEfmt "sv, "text/html"},  // RIFF alone is no WebP
      {"/f.woff", "wOFF....", "font/woff"},
      {"/f.woff2", "wOF2....", "font/woff2"},
      {"/f.ttf", "\0\1\0\0\0\x10...."sv, "font/ttf"},
      {"/f.otf", "OTTO....", "font/otf"},
      {"/m.wasm", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"/d.pdf", "%PDF-1.7", "application/pdf"},
      {"/i.ico", "\0\0\1\0\1\0"sv, "image/vnd.microsoft.icon"},
      {"/i.ico", "not an icon", "image/vnd.microsoft.icon"},  // the extension table
      {"/p.bmp", bmp_header, "image/bmp"},
      // A bitmap header needs 26 bytes.
      {"/short.txt", std::string_view(bmp_header).substr(0, 25), "text/plain"},
      {"/bm.txt", "BMW and more text here, long enough", "text/plain"},
      {"/a.js", "export {};", "text/javascript"},
      {"/a.css", "body{}", "text/css"},
      {"/a.html", "<!doctype html>", "text/html"},
      {"/a.json", "{}", "application/json"},
      {"/a.txt", "", "text/plain"},
      {"/a.csv", "a,b", "text/csv"},
      {"/a.bin", "plain", "application/octet-stream"},
      {"/LICENSE", "text", "application/octet-stream"},       // no dot
      {"/v1.2/LICENSE", "text", "application/octet-stream"},  // a dot in a directory only
      {"/manifest.webmanifest", "{}", "text/html"},           // unknown extension
      {"/a.png", "no signature", "text/html"},                // not in the extension table
  };
  for (const auto& c : cases) {
    // The key and content are printed on failure to tell which case failed.
    EXPECT_EQ(host::asset_content_type(c.key, bytes(c.content)), c.type) << c.key << " " << c.content;
  }
}

}  // namespace
