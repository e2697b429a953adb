/*
 * Parses accelerator texts such as "Ctrl+Shift+S" into a modifier mask and one key name. The text
 * is split at '+', every part but the last must name a modifier, and the last must be one
 * printable ASCII character or a named key. Names are compared after lowercasing, so "CTRL+S"
 * equals "ctrl+s". Any unknown or empty part makes the whole text fail with nothing.
 */
#include "host/accelerator.hpp"

#include <vector>

#include "host/shortcut.hpp"

namespace host {
namespace {

// Lowercases ASCII letters only; other bytes, UTF-8 included, pass through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Expects a lowercased name; "cmdorctrl" and "commandorcontrol" map to control here, never to
// super.
std::optional<uint32_t> modifier(const std::string& name) {
  if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol")
    return modifiers::control;
  if (name == "shift") return modifiers::shift;
  if (name == "alt" || name == "option") return modifiers::alt;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") return modifiers::super;
  return std::nullopt;
}

// A key name as menus may write it, and the one name it stands for.
std::optional<std::string> named_key(const std::string& name) {
  struct Alias {
    const char* name;
    const char* key;
  };
  static constexpr Alias aliases[] = {
      {"plus", "plus"},         {"minus", "minus"},    {"enter", "return"},
      {"return", "return"},     {"esc", "escape"},     {"escape", "escape"},
      {"space", "space"},       {"tab", "tab"},        {"backspace", "backspace"},
      {"delete", "delete"},     {"del", "delete"},     {"insert", "insert"},
      {"home", "home"},         {"end", "end"},        {"pageup", "pageup"},
      {"pagedown", "pagedown"}, {"up", "up"},          {"down", "down"},
      {"left", "left"},         {"right", "right"},    {"arrowup", "up"},
      {"arrowdown", "down"},    {"arrowleft", "left"}, {"arrowright", "right"},
      {"comma", "comma"},       {"period", "period"},  {"equal", "equal"},
  };
  for (const auto& a : aliases)
    if (name == a.name) return a.key;
  // F1 to F24.
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    // The loop stops once n passes 24, so a long digit run cannot overflow. "f25" reads 25 and
    // fails the range check, "f0" fails as 0, and "f07" reads 7 and comes back as "f7".
    for (size_t i = 1; i < name.size() && n <= 24; ++i) {
      if (name[i] < '0' || name[i] > '9') return std::nullopt;
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 24) return "f" + std::to_string(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Using <= lets a trailing '+' yield an empty last part, which the check below rejects. "Ctrl+"
  // gives ["Ctrl", ""], and empty text gives [""].
  while (start <= text.size()) {
    size_t plus = text.find('+', start);
    // "Ctrl++" names the plus key itself.
    if (plus == start && start + 1 == text.size()) plus = std::string_view::npos;
    const size_t end = plus == std::string_view::npos ? text.size() : plus;
    parts.push_back(text.substr(start, end - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // "Ctrl++S" splits into ["Ctrl", "", "S"], and the empty middle part then fails as a modifier.
  if (parts.empty() || parts.back().empty()) return std::nullopt;

  Accelerator accelerator;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto mod = modifier(lower(parts[i]));
    if (!mod) return std::nullopt;
    // Modifiers are OR'ed, so a repeated one ("Ctrl+Ctrl+S") equals a single one.
    accelerator.mods |= *mod;
  }
  const std::string key = lower(parts.back());
  if (key.size() == 1) {
    const char c = key[0];
    // A single character is kept lowercased: "Ctrl+S" stores "s", "Ctrl++" stores "+", and a space
    // is accepted.
    if (c < ' ' || c > '~') return std::nullopt;  // printable ASCII only
    accelerator.key = key;
    return accelerator;
  }
  auto name = named_key(key);
  if (!name) return std::nullopt;
  accelerator.key = *name;
  return accelerator;
}

}  // namespace host
