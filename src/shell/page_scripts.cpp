#include "page_scripts.hpp"

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <variant>

#include "json_literal.hpp"

namespace talvo {

namespace scripts {
std::string_view auth_link();
std::string_view avatar();
std::string_view call_session();
std::string_view dispatch_event();
std::string_view instance_report();
std::string_view kept_call();
std::string_view server();
std::string_view session();
std::string_view set_hash();
}  // namespace scripts

namespace {

// A value put into a template: a text becomes its JSON string literal, a number its decimal.
using Value = std::variant<std::string_view, uint32_t>;

std::string literal(const Value& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return json_string_literal(*text);
  return std::to_string(std::get<uint32_t>(value));
}

// The template without its leading comment lines and its final line break, with each
// "{{name}}" replaced in one pass (a value is never read as a template). A placeholder
// without a value is a fault of the program's own files: it stops the program.
std::string fill(std::string_view tmpl, std::initializer_list<std::pair<std::string_view, Value>> values) {
  while (tmpl.starts_with("//")) {
    const auto lf = tmpl.find('\n');
    tmpl.remove_prefix(lf == std::string_view::npos ? tmpl.size() : lf + 1);
  }
  while (tmpl.ends_with('\n')) tmpl.remove_suffix(1);
  std::string out;
  out.reserve(tmpl.size() + 64);
  for (;;) {
    const auto open = tmpl.find("{{");
    if (open == std::string_view::npos) break;
    const auto close = tmpl.find("}}", open + 2);
    if (close == std::string_view::npos) std::abort();
    const auto name = tmpl.substr(open + 2, close - open - 2);
    const Value* value = nullptr;
    for (const auto& [n, v] : values)
      if (n == name) value = &v;
    if (!value) std::abort();
    out.append(tmpl.substr(0, open));
    out += literal(*value);
    tmpl.remove_prefix(close + 2);
  }
  out.append(tmpl);
  return out;
}

}  // namespace

std::string dispatch_event_js(std::string_view name, std::string_view detail) {
  return fill(scripts::dispatch_event(), {{"name", name}, {"detail", detail}});
}

std::string set_hash_js(std::string_view target) {
  return fill(scripts::set_hash(), {{"target", target}});
}

std::string auth_link_js(std::string_view cloud, std::string_view secret) {
  return fill(scripts::auth_link(), {{"cloud", cloud}, {"secret", secret}});
}

std::string kept_call_js(std::string_view text) {
  return fill(scripts::kept_call(), {{"text", text}});
}

std::string session_script() {
  return fill(scripts::session(), {});
}

std::string avatar_script() {
  return fill(scripts::avatar(), {});
}

std::string instance_report_script(uint32_t index) {
  return fill(scripts::instance_report(), {{"index", index}});
}

std::string call_window_session_script() {
  return fill(scripts::call_session(), {});
}

std::string server_script(std::string_view server) {
  const std::string base = "https://" + std::string(server);
  return fill(scripts::server(), {{"base", std::string_view(base)}});
}

}  // namespace talvo
