/*
 * Turns an accelerator text into GDK terms: the core's host::parse_accelerator reads it, its
 * modifier bits are mapped one by one onto GDK masks, and its key name onto a GDK key value; a
 * name with no key value refuses the whole text.
 */
#include "accelerator.hpp"

#include <string>

#include "host/accelerator.hpp"
#include "host/shortcut.hpp"

namespace host::gtk {
namespace {

// The core's key names as GDK's key values.
guint key_value(const std::string& key) {
  // A one-character name is its own key, read as a single byte's code point.
  if (key.size() == 1) return gdk_unicode_to_keyval(static_cast<unsigned char>(key[0]));
  struct Name {
    const char* name;
    guint key;
  };
  static constexpr Name names[] = {
      {"plus", GDK_KEY_plus},           {"minus", GDK_KEY_minus},   {"return", GDK_KEY_Return},
      {"escape", GDK_KEY_Escape},       {"space", GDK_KEY_space},   {"tab", GDK_KEY_Tab},
      {"backspace", GDK_KEY_BackSpace}, {"delete", GDK_KEY_Delete}, {"insert", GDK_KEY_Insert},
      {"home", GDK_KEY_Home},           {"end", GDK_KEY_End},       {"pageup", GDK_KEY_Page_Up},
      {"pagedown", GDK_KEY_Page_Down},  {"up", GDK_KEY_Up},         {"down", GDK_KEY_Down},
      {"left", GDK_KEY_Left},           {"right", GDK_KEY_Right},   {"comma", GDK_KEY_comma},
      {"period", GDK_KEY_period},       {"equal", GDK_KEY_equal},
  };
  for (const auto& n : names)
    if (key == n.name) return n.key;
  // Function keys by number: "f5" gives GDK_KEY_F1 + 4.
  if (key.size() >= 2 && key[0] == 'f') return GDK_KEY_F1 + guint(std::stoi(key.substr(1)) - 1);
  return 0;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  const auto parsed = host::parse_accelerator(text);
  if (!parsed) return std::nullopt;
  Accelerator acc;
  const std::pair<uint32_t, GdkModifierType> mods[] = {{modifiers::control, GDK_CONTROL_MASK},
                                                       {modifiers::shift, GDK_SHIFT_MASK},
                                                       {modifiers::alt, GDK_MOD1_MASK},
                                                       {modifiers::super, GDK_SUPER_MASK}};
  // Each core bit present adds its GDK mask; alt becomes GDK_MOD1_MASK.
  for (const auto& [bit, mask] : mods)
    if (parsed->mods & bit) acc.mods = GdkModifierType(acc.mods | mask);
  acc.key = key_value(parsed->key);
  // Zero marks a key name that none of the rules above map.
  if (acc.key == 0) return std::nullopt;
  return acc;
}

}  // namespace host::gtk
