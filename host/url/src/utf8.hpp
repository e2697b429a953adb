// UTF-8 as the Encoding Standard defines it: decoding replaces each maximal invalid
// subpart with U+FFFD and keeps a leading BOM ("UTF-8 decode without BOM").
#pragma once

#include <string>
#include <string_view>

namespace host::url::detail {

constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string utf8_decode(std::string_view bytes);

// Decodes and encodes again: the result is valid UTF-8.
std::string utf8_sanitize(std::string_view bytes);

void utf8_append(std::string& out, char32_t code_point);

}  // namespace host::url::detail
