// The scripts whose only values are the shell's own constants (a mode, a fragment). Each is
// a readable .js template in scripts/, compiled in; no outside text ever goes into them.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

// The call window's show script for text ("#call") or voice ("#call/voice").
std::string show_call_js(bool voice);
enum class PaletteMode { search, discuss };
std::string palette_open_js(PaletteMode mode);
// Asks an instance page to report its session through set_signed_in.
std::string signed_in_check_js();

}  // namespace talvo
