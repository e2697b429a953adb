#include "accelerator.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace host::gtk {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::optional<GdkModifierType> modifier(const std::string& name) {
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol")
    return GDK_CONTROL_MASK;
  if (name == "shift") return GDK_SHIFT_MASK;
  if (name == "alt" || name == "option") return GDK_MOD1_MASK;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") return GDK_SUPER_MASK;
  return std::nullopt;
}

// Names the model uses that differ from GDK's key names.
guint named_key(const std::string& name) {
  struct Alias {
    const char* name;
    guint key;
  };
  static constexpr Alias aliases[] = {
      {"plus", GDK_KEY_plus},          {"minus", GDK_KEY_minus},    {"enter", GDK_KEY_Return},
      {"return", GDK_KEY_Return},      {"esc", GDK_KEY_Escape},     {"escape", GDK_KEY_Escape},
      {"space", GDK_KEY_space},        {"tab", GDK_KEY_Tab},        {"backspace", GDK_KEY_BackSpace},
      {"delete", GDK_KEY_Delete},      {"del", GDK_KEY_Delete},     {"insert", GDK_KEY_Insert},
      {"home", GDK_KEY_Home},          {"end", GDK_KEY_End},        {"pageup", GDK_KEY_Page_Up},
      {"pagedown", GDK_KEY_Page_Down}, {"up", GDK_KEY_Up},          {"down", GDK_KEY_Down},
      {"left", GDK_KEY_Left},          {"right", GDK_KEY_Right},    {"arrowup", GDK_KEY_Up},
      {"arrowdown", GDK_KEY_Down},     {"arrowleft", GDK_KEY_Left}, {"arrowright", GDK_KEY_Right},
      {"comma", GDK_KEY_comma},        {"period", GDK_KEY_period},  {"equal", GDK_KEY_equal},
  };
  for (const auto& a : aliases)
    if (name == a.name) return a.key;
  if (name.size() >= 2 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
    const int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24) return GDK_KEY_F1 + guint(n - 1);
  }
  return 0;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t plus = text.find('+', start);
    // "Ctrl++" names the plus key itself.
    if (plus == start && start + 1 == text.size()) plus = std::string_view::npos;
    const size_t end = plus == std::string_view::npos ? text.size() : plus;
    parts.push_back(std::string(text.substr(start, end - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (parts.empty() || parts.back().empty()) return std::nullopt;

  Accelerator acc;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto mod = modifier(lower(parts[i]));
    if (!mod) return std::nullopt;
    acc.mods = GdkModifierType(acc.mods | *mod);
  }
  const std::string key = lower(parts.back());
  if (key.size() == 1 && std::isprint(static_cast<unsigned char>(key[0]))) {
    acc.key = gdk_unicode_to_keyval(static_cast<unsigned char>(key[0]));
  } else {
    acc.key = named_key(key);
  }
  if (acc.key == 0) return std::nullopt;
  return acc;
}

}  // namespace host::gtk
