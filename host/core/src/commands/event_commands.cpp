// Events between pages, and from the program to pages: a page listens through the bridge
// (scripts/events.js keeps its handlers), and an emitted event is handed to every window
// with a listener of it, or to one window's.
#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"

namespace host::commands {

void add_event_commands(Table& table) {
  table.add("host:event.listen", [](Invoke& c) -> Result<nlohmann::json> {
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto handler = HOST_TRY(id_arg(c.args(), "handler"));
    c.app().core()->page_listeners.add(c.window().label(), event, handler);
    return nlohmann::json(handler);
  });
  table.add("host:event.unlisten", [](Invoke& c) -> Result<nlohmann::json> {
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto handler = HOST_TRY(id_arg(c.args(), "handler"));
    if (!c.app().core()->page_listeners.remove(c.window().label(), event, handler))
      return error(ErrorKind::not_found, "no listener " + std::to_string(handler) + " of " + event);
    return nlohmann::json(nullptr);
  });
  table.add("host:event.emit", [](Invoke& c) -> Result<nlohmann::json> {
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto payload = any_arg(c.args(), "payload");
    c.app().emit(event, payload);
    return nlohmann::json(nullptr);
  });
  table.add("host:event.emit_to", [](Invoke& c) -> Result<nlohmann::json> {
    const auto target = HOST_TRY(string_arg(c.args(), "target"));
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto payload = any_arg(c.args(), "payload");
    if (!c.app().get_window(target)) return error(ErrorKind::not_found, "no window labelled " + target);
    HOST_TRY(c.app().emit_to(target, event, payload));
    return nlohmann::json(nullptr);
  });
}

}  // namespace host::commands
