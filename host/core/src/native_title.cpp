#include "host/native_title.hpp"

#include <cstdint>

namespace host {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

// The length of the well-formed UTF-8 sequence at the start of s, or 0 when its first bytes
// are no such sequence. Bounds are the Encoding Standard's, so an invalid sequence is
// replaced as a browser replaces it: its longest valid prefix as one U+FFFD.
std::size_t valid_sequence(std::string_view s, std::size_t& invalid_prefix) {
  const auto b = static_cast<std::uint8_t>(s[0]);
  invalid_prefix = 1;
  if (b >= 0x01 && b <= 0x7F) return 1;
  std::size_t needed = 0;
  std::uint8_t lower = 0x80, upper = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    needed = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed = 2;
    if (b == 0xE0) lower = 0xA0;
    if (b == 0xED) upper = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed = 3;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;
  } else {
    return 0;  // NUL, a continuation byte, or a byte that never starts a sequence
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (i >= s.size()) return 0;
    const auto c = static_cast<std::uint8_t>(s[i]);
    if (c < lower || c > upper) return 0;
    invalid_prefix = i + 1;
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

}  // namespace

std::string native_title(std::string_view text) {
  std::string out;
  // Where the text is cut if it turns out too long: the last character boundary that
  // leaves room for the ellipsis.
  std::size_t cut = 0;
  const std::size_t room = kNativeTitleMaxBytes - kEllipsis.size();
  while (!text.empty()) {
    std::size_t invalid_prefix = 1;
    const std::size_t n = valid_sequence(text, invalid_prefix);
    if (n > 0) {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    } else {
      out.append(kReplacement);
      text.remove_prefix(invalid_prefix);
    }
    if (out.size() <= room) cut = out.size();
    if (out.size() > kNativeTitleMaxBytes) {
      out.resize(cut);
      out.append(kEllipsis);
      return out;
    }
  }
  return out;
}

}  // namespace host
