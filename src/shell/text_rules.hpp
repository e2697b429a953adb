// Small text rules the state files and links share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talvo {

// An unsigned 32-bit decimal: an optional single '+', then one or more digits, nothing
// else, at most 4294967295.
std::optional<uint32_t> parse_u32(std::string_view text);

// Unicode White_Space removed at both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

// Whether UTF-8 text holds a control character (U+0000 to U+001F, U+007F to U+009F) or
// Unicode White_Space anywhere.
bool has_control_or_white_space(std::string_view text);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace talvo
