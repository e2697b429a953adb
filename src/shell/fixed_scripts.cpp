#include "fixed_scripts.hpp"

#include <cstdlib>

namespace talvo {

namespace fixed_scripts {
std::string_view show_call();
std::string_view palette_open();
std::string_view signed_in_check();
}  // namespace fixed_scripts

namespace {

// The template without its leading comment lines and final line break, with its one
// placeholder replaced. A template without it is a fault of the program's own files.
std::string fill(std::string_view tmpl, std::string_view name, std::string_view value) {
  while (tmpl.starts_with("//")) {
    const auto lf = tmpl.find('\n');
    tmpl.remove_prefix(lf == std::string_view::npos ? tmpl.size() : lf + 1);
  }
  while (tmpl.ends_with('\n')) tmpl.remove_suffix(1);
  std::string out(tmpl);
  if (name.empty()) return out;
  const std::string mark = "{{" + std::string(name) + "}}";
  const auto at = out.find(mark);
  if (at == std::string::npos) std::abort();
  out.replace(at, mark.size(), value);
  return out;
}

}  // namespace

std::string show_call_js(bool voice) {
  return fill(fixed_scripts::show_call(), "fragment", voice ? "#call/voice" : "#call");
}

std::string palette_open_js(PaletteMode mode) {
  return fill(fixed_scripts::palette_open(), "mode", mode == PaletteMode::search ? "search" : "discuss");
}

std::string signed_in_check_js() {
  return fill(fixed_scripts::signed_in_check(), "", "");
}

}  // namespace talvo
