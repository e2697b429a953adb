// Menu accelerators as menus write them ("Ctrl+Shift+I", "alt+Space", "F5"), judged here
// once for every backend: an install refuses a text this parser refuses, so a backend only
// maps the parsed key to its own key values and cannot accept what another refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct Accelerator {
  uint32_t mods = 0;  // host::modifiers bits
  // One printable ASCII character in lower case ("k", "+", "/"), or a key name in lower
  // case: "space", "return", "escape", "tab", "backspace", "delete", "insert", "home",
  // "end", "pageup", "pagedown", "up", "down", "left", "right", "plus", "minus", "comma",
  // "period", "equal", "f1" to "f24".
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// Modifiers (Ctrl, Control, CmdOrCtrl, CommandOrControl; Shift; Alt, Option; Super, Cmd,
// Command, Meta), then exactly one key, joined by '+' and case-insensitive; key aliases
// (Enter, Esc, Del, ArrowUp…) give the key's one name. Nothing when a part is unknown.
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace host
