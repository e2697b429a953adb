// App::emit and emit_to: an event reaches the windows whose pages listen to it, as a
// script that hands it to the page's handlers.
#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "page_scripts.hpp"

namespace host {
namespace {

std::string delivery_script(const std::string& event, const nlohmann::json& payload) {
  const nlohmann::json message{{"event", event}, {"payload", payload}};
  // ASCII only: the text goes into a script, where a raw U+2028 once ended a line.
  return std::string(page_scripts::event_delivery()) + "(" +
         message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ");";
}

void deliver(AppCore& core, const std::string& event, const nlohmann::json& payload,
             const std::optional<std::string>& only) {
  const auto windows = core.page_listeners.windows_listening(event, only);
  if (windows.empty()) return;
  const std::string script = delivery_script(event, payload);
  App app = core.handle();
  for (const auto& label : windows)
    if (auto window = app.get_window(label)) ignore_failure(window->eval(script));
}

}  // namespace

void App::emit(const std::string& event, const nlohmann::json& payload) const {
  deliver(*core_, event, payload, std::nullopt);
}

Result<void> App::emit_to(const std::string& label, const std::string& event,
                          const nlohmann::json& payload) const {
  if (!get_window(label)) return error(ErrorKind::not_found, "no window labelled " + label);
  deliver(*core_, event, payload, label);
  return {};
}

}  // namespace host
