/*
 * Turns an &-marked label into underscore mnemonics. "&File_1" becomes "_File__1", "&&" becomes a
 * single "&", and only the first marking & is converted.
 */
#include "host/detail/mnemonic_label.hpp"

namespace host {

std::string mnemonic_label(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  bool marked = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&' && !marked && i + 1 < text.size() && text[i + 1] != '_') {
      out += '_';
      marked = true;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace host
