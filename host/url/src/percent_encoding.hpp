// The percent-encode sets and percent-encoding/decoding of the URL Standard.
#pragma once

#include <string>
#include <string_view>

namespace host::url::detail {

// Each set is the set its comment names plus the code points listed.
enum class EncodeSet {
  c0_control,       // C0 controls, U+007F and everything above it
  fragment,         // c0_control + space " < > `
  query,            // c0_control + space " # < >
  special_query,    // query + '
  path,             // query + ? ^ ` { }
  userinfo,         // path + / : ; = @ [ \ ] |
  component,        // userinfo + $ % & + ,
  form_urlencoded,  // component + ! ' ( ) ~
};

bool in_encode_set(char32_t code_point, EncodeSet set);

// UTF-8 percent-encodes one code point with set and appends the result.
void percent_encode_append(std::string& out, char32_t code_point, EncodeSet set);

// The same for every code point of a UTF-8 string. Every byte of a multi-byte sequence
// is encoded (all sets contain the non-ASCII code points), so this works byte by byte.
void percent_encode_append(std::string& out, std::string_view utf8, EncodeSet set);

std::string percent_decode_bytes(std::string_view input);

}  // namespace host::url::detail
