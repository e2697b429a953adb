/*
 * Decodes UTF-8 with one state machine that emits code points through a callback. utf8_decode
 * collects them, and utf8_sanitize re-encodes them with utf8_append. Invalid or truncated
 * sequences emit U+FFFD and decoding carries on.
 */
#include "utf8.hpp"

namespace host::url::detail {

namespace {

// The Encoding Standard's UTF-8 decoder, handler style: feed bytes, get code points.
template <typename Emit>
void decode(std::string_view bytes, Emit&& emit) {
  char32_t code_point = 0;
  int bytes_needed = 0;
  int bytes_seen = 0;
  // The first continuation byte after E0, ED, F0 or F4 has a narrower range, which rejects
  // overlong forms, surrogates and values above U+10FFFF.
  unsigned lower_boundary = 0x80;
  unsigned upper_boundary = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (bytes_needed == 0) {
      if (byte <= 0x7F) {
        emit(static_cast<char32_t>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower_boundary = 0xA0;
        if (byte == 0xED) upper_boundary = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower_boundary = 0x90;
        if (byte == 0xF4) upper_boundary = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x7;
      } else {
        // Lone continuation bytes (80 to BF) and the bytes C0, C1 and F5 to FF never start a
        // sequence.
        emit(kReplacementCharacter);
      }
      continue;
    }
    if (byte < lower_boundary || byte > upper_boundary) {
      // The byte ends the broken sequence and is read again on its own.
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
      lower_boundary = 0x80;
      upper_boundary = 0xBF;
      emit(kReplacementCharacter);
      // Steps back so the loop's ++i reads this byte again as a fresh start; "\xE2\x41" gives
      // U+FFFD and then 'A'.
      --i;
      continue;
    }
    // The narrowed range applies only to the first continuation byte.
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    // For E2 82 AC: 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++bytes_seen == bytes_needed) {
      emit(code_point);
      code_point = 0;
      bytes_needed = 0;
      bytes_seen = 0;
    }
  }
  // A sequence cut off at the end of the input yields one U+FFFD.
  if (bytes_needed != 0) emit(kReplacementCharacter);
}

}  // namespace

std::u32string utf8_decode(std::string_view bytes) {
  std::u32string out;
  // Each byte yields at most one code point, so the input size is an upper bound.
  out.reserve(bytes.size());
  decode(bytes, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::string utf8_sanitize(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  decode(bytes, [&](char32_t c) { utf8_append(out, c); });
  return out;
}

void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace host::url::detail
