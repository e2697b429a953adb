// What a native window title can carry. The X server refuses a title longer than a
// request may be (and a window manager shows a few hundred characters at most), and a
// title is a C string there: both backends show the text this gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The most bytes a native title holds, its ending "…" included.
inline constexpr std::size_t kNativeTitleMaxBytes = 4096;

// The text as a native title: valid UTF-8, with each NUL and each invalid sequence (as the
// WHATWG Encoding Standard's decoder reads it) shown as U+FFFD; when longer than
// kNativeTitleMaxBytes, cut at a character boundary and ended with "…".
std::string native_title(std::string_view text);

}  // namespace host
