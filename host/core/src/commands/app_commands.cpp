// What a page may ask of the application: who it is, and its listeners of application
// events (kept beside the page's other listeners, under "app:" and the event's name).
#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"

namespace host::commands {
namespace {

// The framework's own version, apart from the program's.
constexpr const char* kFrameworkVersion = "1.0.0";

}  // namespace

void add_app_commands(Table& table) {
  table.add("host:app.name",
            [](Invoke& c) -> Result<nlohmann::json> { return nlohmann::json(c.app().package_info().name); });
  table.add("host:app.version", [](Invoke& c) -> Result<nlohmann::json> {
    return nlohmann::json(c.app().package_info().version.to_string());
  });
  table.add("host:app.identifier",
            [](Invoke& c) -> Result<nlohmann::json> { return nlohmann::json(c.app().config().identifier); });
  // What the packaging recorded, "unknown" for a program built any other way.
  table.add("host:app.bundle_type", [](Invoke& c) -> Result<nlohmann::json> {
    return nlohmann::json(c.app().package_info().bundle_type);
  });
  table.add("host:app.framework_version",
            [](Invoke&) -> Result<nlohmann::json> { return nlohmann::json(kFrameworkVersion); });
  table.add("host:app.supports_multiple_windows",
            [](Invoke&) -> Result<nlohmann::json> { return nlohmann::json(true); });
  table.add("host:app.register_listener", [](Invoke& c) -> Result<nlohmann::json> {
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto handler = HOST_TRY(id_arg(c.args(), "handler"));
    c.app().core()->page_listeners.add(c.window().label(), "app:" + event, handler);
    return nlohmann::json(nullptr);
  });
  table.add("host:app.remove_listener", [](Invoke& c) -> Result<nlohmann::json> {
    const auto event = HOST_TRY(event_name_arg(c.args(), "event"));
    const auto handler = HOST_TRY(id_arg(c.args(), "handler"));
    if (!c.app().core()->page_listeners.remove(c.window().label(), "app:" + event, handler))
      return error(ErrorKind::not_found, "no listener " + std::to_string(handler) + " of " + event);
    return nlohmann::json(nullptr);
  });
}

}  // namespace host::commands
