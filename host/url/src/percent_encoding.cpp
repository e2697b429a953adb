/*
 * Builds the URL Standard's percent-encode sets as 128-entry ASCII lookup tables at compile time,
 * each set made by adding characters to a smaller one. These tables drive percent-encoding of
 * single code points or whole UTF-8 strings. in_encode_set treats every code point above 0x7E as a
 * member, so a table only has to answer for ASCII, and table_of maps the enum to its table.
 * Encoding writes uppercase hex triplets, and decoding turns each valid %XX into its byte.
 */
#include "percent_encoding.hpp"

#include <array>

namespace host::url::detail {

namespace {

using AsciiTable = std::array<bool, 128>;

// Takes the table by value and returns the changed copy, so each constant extends its base without
// altering it; every listed character is ASCII, so the index stays below 128.
constexpr AsciiTable with(AsciiTable table, std::string_view code_points) {
  for (char c : code_points) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr AsciiTable c0_control_table() {
  AsciiTable table{};
  // C0 controls are 0x00 to 0x1F; DEL (0x7F) is added separately.
  for (int c = 0; c <= 0x1F; ++c) table[c] = true;
  table[0x7F] = true;
  return table;
}

constexpr AsciiTable kC0Control = c0_control_table();
constexpr AsciiTable kFragment = with(kC0Control, " \"<>`");
constexpr AsciiTable kQuery = with(kC0Control, " \"#<>");
constexpr AsciiTable kSpecialQuery = with(kQuery, "'");
constexpr AsciiTable kPath = with(kQuery, "?^`{}");
constexpr AsciiTable kUserinfo = with(kPath, "/:;=@[\\]|");
constexpr AsciiTable kComponent = with(kUserinfo, "$%&+,");
constexpr AsciiTable kFormUrlencoded = with(kComponent, "!'()~");

const AsciiTable& table_of(EncodeSet set) {
  switch (set) {
    case EncodeSet::c0_control:
      return kC0Control;
    case EncodeSet::fragment:
      return kFragment;
    case EncodeSet::query:
      return kQuery;
    case EncodeSet::special_query:
      return kSpecialQuery;
    case EncodeSet::path:
      return kPath;
    case EncodeSet::userinfo:
      return kUserinfo;
    case EncodeSet::component:
      return kComponent;
    case EncodeSet::form_urlencoded:
      return kFormUrlencoded;
  }
  // Reached only for a value outside the enumerators; it falls back to the smallest set.
  return kC0Control;
}

void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  // High nibble first, then low: byte 0xE9 gives "%E9", and 0x20 gives "%20".
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(char32_t code_point, EncodeSet set) {
  // The 0x7E test runs first, so the table is only indexed with 0 to 0x7E, inside its 128 entries.
  return code_point > 0x7E || table_of(set)[code_point];
}

// https://url.spec.whatwg.org/#code-point-percent-encode-after-encoding
void percent_encode_append(std::string& out, char32_t code_point, EncodeSet set) {
  if (!in_encode_set(code_point, set)) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  // An ASCII member becomes a single triplet; anything larger is UTF-8 encoded first and each byte
  // is escaped.
  if (code_point < 0x80) {
    append_percent_encoded_byte(out, static_cast<unsigned char>(code_point));
    return;
  }
  // For U+00E9: 0xC0|(0xE9>>6) is 0xC3 and 0x80|(0xE9&0x3F) is 0xA9, giving "%C3%A9".
  char buffer[4];
  int length = 0;
  if (code_point < 0x800) {
    buffer[length++] = static_cast<char>(0xC0 | (code_point >> 6));
  } else if (code_point < 0x10000) {
    buffer[length++] = static_cast<char>(0xE0 | (code_point >> 12));
    buffer[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  } else {
    buffer[length++] = static_cast<char>(0xF0 | (code_point >> 18));
    buffer[length++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    buffer[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  buffer[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  for (int i = 0; i < length; ++i) append_percent_encoded_byte(out, static_cast<unsigned char>(buffer[i]));
}

void percent_encode_append(std::string& out, std::string_view utf8, EncodeSet set) {
  const AsciiTable& table = table_of(set);
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte of 0x80 or above is escaped, so multi-byte sequences come out byte by byte and
    // invalid bytes are escaped as they are, not replaced.
    if (byte > 0x7E || table[byte]) {
      append_percent_encoded_byte(out, byte);
    } else {
      out.push_back(c);
    }
  }
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode_bytes(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // 2.1-2.2: a '%' not followed by two hex digits stays as it is.
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      // 2.3: the byte the two hex digits spell.
      output.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      // Skips the two hex digits just consumed, so "a%41b" becomes "aAb".
      i += 2;
    } else {
      output.push_back(input[i]);
    }
  }
  return output;
}

}  // namespace host::url::detail
