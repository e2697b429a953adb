#include "framework_commands.hpp"

#include <map>

#include "host/detail/app_core.hpp"

namespace host {
namespace {

nlohmann::json size_json(PhysicalSize s) {
  return {{"width", s.width}, {"height", s.height}};
}
nlohmann::json position_json(PhysicalPosition p) {
  return {{"x", p.x}, {"y", p.y}};
}

template <class T, class ToJson>
void answer(Invoke& call, const Result<T>& result, ToJson to_json) {
  if (result.ok()) {
    call.resolve(to_json(result.value()));
  } else {
    call.reject(result.error().message);
  }
}

// A change of the calling window, done on the UI thread.
void act(Invoke& call, Result<void> (NativeWindow::*op)()) {
  auto core = call.window().core();
  auto app = call.app().core();
  auto done = app->on_ui([&]() -> Result<void> {
    if (core->destroyed || !core->native) return error(ErrorKind::destroyed, "the window is destroyed");
    return ((*core->native).*op)();
  });
  if (done) {
    call.resolve(nullptr);
  } else {
    call.reject(done.error().message);
  }
}

// The window queries a page may make of its own window; changes are refused by the
// capability before they get here.
std::map<std::string, FacilityCommand, std::less<>> make_table() {
  std::map<std::string, FacilityCommand, std::less<>> table;
  auto add = [&](std::string name, std::function<void(Invoke&, const CallScopes&)> run) {
    table.emplace(name, FacilityCommand{name, std::move(run)});
  };
  add("host:window.inner_size", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.inner_size(), size_json);
  });
  add("host:window.outer_position", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.outer_position(), position_json);
  });
  add("host:window.scale_factor", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.scale_factor(), [](double v) { return nlohmann::json(v); });
  });
  add("host:window.is_focused", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.is_focused(), [](bool v) { return nlohmann::json(v); });
  });
  add("host:window.is_visible", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.is_visible(), [](bool v) { return nlohmann::json(v); });
  });
  add("host:window.title", [](Invoke& c, const CallScopes&) {
    Window w = c.window();
    answer(c, w.title(), [](const std::string& v) { return nlohmann::json(v); });
  });
  add("host:window.start_dragging",
      [](Invoke& c, const CallScopes&) { act(c, &NativeWindow::start_dragging); });
  add("host:window.internal_toggle_maximize",
      [](Invoke& c, const CallScopes&) { act(c, &NativeWindow::toggle_maximize); });
  add("host:webview.internal_toggle_devtools",
      [](Invoke& c, const CallScopes&) { act(c, &NativeWindow::open_devtools); });
  add("host:app.name", [](Invoke& c, const CallScopes&) { c.resolve(c.app().package_info().name); });
  add("host:app.version",
      [](Invoke& c, const CallScopes&) { c.resolve(c.app().package_info().version.to_string()); });
  add("host:app.identifier", [](Invoke& c, const CallScopes&) { c.resolve(c.app().config().identifier); });
  // Known to the catalogue so that pages are told "not allowed", never run from a page.
  for (const char* name :
       {"host:window.set_size", "host:window.set_position", "host:window.set_title", "host:window.show",
        "host:window.hide", "host:window.close", "host:window.destroy", "host:window.set_focus",
        "host:window.minimize", "host:window.maximize", "host:window.set_always_on_top",
        "host:window.set_fullscreen", "host:webview.create", "host:webview.navigate", "host:webview.set_zoom",
        "host:app.show", "host:app.hide", "host:app.exit", "host:app.restart"}) {
    add(name, nullptr);
  }
  return table;
}

}  // namespace

const FacilityCommand* find_framework_command(std::string_view name) {
  static const auto table = make_table();
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace host
