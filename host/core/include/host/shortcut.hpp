// System-wide keyboard shortcuts.
#pragma once

#include <cstdint>
#include <string>

namespace host {

namespace modifiers {
inline constexpr uint32_t shift = 1;
inline constexpr uint32_t control = 2;
inline constexpr uint32_t alt = 4;
inline constexpr uint32_t super = 8;
}  // namespace modifiers

struct Shortcut {
  uint32_t mods = 0;
  std::string key;  // key name as the system names it: "Space"

  // "shift+control+alt+super+" for the modifiers held, in that order, then the key.
  std::string to_string() const;
  bool operator==(const Shortcut&) const = default;
};

enum class ShortcutState { pressed, released };

}  // namespace host
