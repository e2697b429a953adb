/*
 * Small checks on byte strings taken as UTF-8: a strict unsigned 32-bit parse, a validity test,
 * trimming, and a scan for control characters and white space. decode never reads past the end, so
 * trimming and scanning can run on any bytes. is_valid_utf8 is the strict check: it refuses
 * overlong forms, surrogates and code points past 0x10FFFF.
 */
#include "text_rules.hpp"

namespace talvo {

std::optional<uint32_t> parse_u32(std::string_view text) {
  // One leading '+' is allowed, but "+" alone, "" and "-1" give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit in 64 bits, so "4294967296" is refused while any number of leading
    // zeros is accepted.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

namespace {

// Decodes one code point of valid UTF-8 at p; gives its length.
size_t decode(std::string_view s, size_t p, uint32_t& cp) {
  const auto b = static_cast<unsigned char>(s[p]);
  size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
  // A sequence cut off by the end is shortened to the bytes that remain.
  if (p + n > s.size()) n = s.size() - p;
  // For the 3-byte lead 0xe2, the mask is 0xff >> 4 = 0x0f, which keeps 0x2 as the top bits.
  cp = n == 1 ? b : (b & (0xff >> (n + 1)));
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[p + i]) & 0x3f);
  return n;
}

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0d) || cp == 0x20 || cp == 0x85 || cp == 0xa0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f ||
         cp == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // Leading: decode forward.
  size_t start = 0;
  while (start < text.size()) {
    uint32_t cp;
    size_t n = decode(text, start, cp);
    if (!is_white_space(cp)) break;
    start += n;
  }
  text.remove_prefix(start);
  // Trailing: step back to the start of the last code point.
  while (!text.empty()) {
    size_t p = text.size() - 1;
    while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xc0) == 0x80) --p;
    uint32_t cp;
    decode(text, p, cp);
    if (!is_white_space(cp)) break;
    text.remove_suffix(text.size() - p);
  }
  return text;
}

bool has_control_or_white_space(std::string_view text) {
  for (size_t p = 0; p < text.size();) {
    uint32_t cp;
    p += decode(text, p, cp);
    // C0 controls, DEL and C1 controls, plus the white space listed above.
    if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || is_white_space(cp)) return true;
  }
  return false;
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp, min;
    if ((b & 0xe0) == 0xc0) {
      n = 2, cp = b & 0x1f, min = 0x80;
    } else if ((b & 0xf0) == 0xe0) {
      n = 3, cp = b & 0x0f, min = 0x800;
    } else if ((b & 0xf8) == 0xf0) {
      n = 4, cp = b & 0x07, min = 0x10000;
    } else {
      // Continuation bytes 0x80 to 0xbf and bytes 0xf8 to 0xff cannot start a code point.
      return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3f);
    }
    // Overlong forms fail the min test: 0xc0 0x80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

}  // namespace talvo
