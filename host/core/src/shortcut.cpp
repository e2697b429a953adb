/*
 * Renders a shortcut as its held modifiers, always in shift, control, alt, super order, each with
 * a trailing "+", followed by the key.
 */
#include "host/shortcut.hpp"

namespace host {

std::string Shortcut::to_string() const {
  std::string s;
  if (mods & modifiers::shift) s += "shift+";
  if (mods & modifiers::control) s += "control+";
  if (mods & modifiers::alt) s += "alt+";
  if (mods & modifiers::super) s += "super+";
  return s + key;
}

}  // namespace host
