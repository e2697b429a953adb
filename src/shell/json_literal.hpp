// The one way the shell puts a text into a script it builds: as a JSON string literal.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

// A double quote; each character of the text, with '"' and '\\' escaped, U+0008, U+0009,
// U+000A, U+000C and U+000D as \b \t \n \f \r, every other character below U+0020 as \u00XX
// (lower-case hex), everything else (also '/', U+007F, non-ASCII) copied unchanged; a
// closing double quote.
std::string json_string_literal(std::string_view text);

}  // namespace talvo
