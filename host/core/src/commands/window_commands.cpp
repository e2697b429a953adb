// A page's queries of its window (or of another one, by "label") and of the screen, its
// own drag and the internal maximize toggle. Nothing here changes a window otherwise.
#include <algorithm>

#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"

namespace host::commands {
namespace {

// A change of the calling window, done on the UI thread.
Result<nlohmann::json> act(Invoke& call, Result<void> (NativeWindow::*op)()) {
  // Acts only on the calling window, never on a "label" target. The destroyed check runs on the UI
  // thread, so it sees the window's state at the moment op runs.
  auto core = call.window().core();
  auto app = call.app().core();
  HOST_TRY(app->on_ui([&]() -> Result<void> {
    if (core->destroyed || !core->native) return error(ErrorKind::destroyed, "the window is destroyed");
    // Calls the member function op on the native window.
    return ((*core->native).*op)();
  }));
  return nlohmann::json(nullptr);
}

// A window query whose answer is JSON.
template <class Query>
void add_query(Table& table, const std::string& name, Query query) {
  table.add(name, [query](Invoke& call) -> Result<nlohmann::json> {
    // target_window picks the window. If that fails, its error is returned before the query runs.
    Window window = HOST_TRY(target_window(call));
    return query(window);
  });
}

// A flag the window was made with: no page and no part of the program changes it later.
template <class Flag>
void add_spec_flag(Table& table, const std::string& name, Flag flag) {
  // Answers from the creation spec without asking the native window.
  add_query(table, name,
            [flag](Window& w) -> Result<nlohmann::json> { return nlohmann::json(flag(w.spec())); });
}

Result<std::vector<Monitor>> monitors(Invoke& call) {
  return call.app().monitors();
}

nlohmann::json monitor_or_null(const std::optional<Monitor>& m) {
  return m ? to_json(*m) : nlohmann::json(nullptr);
}

// The rectangle is half-open. For a monitor at (0,0) sized 1920x1080, the point (1920,0) is
// outside it and belongs to a monitor that starts at x 1920.
bool contains(const Monitor& m, double x, double y) {
  return x >= m.position.x && y >= m.position.y && x < m.position.x + double(m.size.width) &&
         y < m.position.y + double(m.size.height);
}

}  // namespace

void add_window_commands(Table& table) {
  table.add("host:window.all", [](Invoke& call) -> Result<nlohmann::json> {
    auto labels = nlohmann::json::array();
    // Labels come out in the order the windows map iterates them.
    for (const auto& [label, window] : call.app().windows()) labels.push_back(label);
    return labels;
  });
  add_query(table, "host:window.title",
            [](Window& w) -> Result<nlohmann::json> { return nlohmann::json(HOST_TRY(w.title())); });
  add_query(table, "host:window.theme", [](Window& w) -> Result<nlohmann::json> {
    // Any theme other than dark is reported as "light".
    return nlohmann::json(HOST_TRY(w.theme()) == Theme::dark ? "dark" : "light");
  });
  add_query(table, "host:window.inner_position",
            [](Window& w) -> Result<nlohmann::json> { return to_json(HOST_TRY(w.inner_position())); });
  add_query(table, "host:window.outer_position",
            [](Window& w) -> Result<nlohmann::json> { return to_json(HOST_TRY(w.outer_position())); });
  add_query(table, "host:window.inner_size",
            [](Window& w) -> Result<nlohmann::json> { return to_json(HOST_TRY(w.inner_size())); });
  add_query(table, "host:window.outer_size",
            [](Window& w) -> Result<nlohmann::json> { return to_json(HOST_TRY(w.outer_size())); });
  add_query(table, "host:window.scale_factor",
            [](Window& w) -> Result<nlohmann::json> { return nlohmann::json(HOST_TRY(w.scale_factor())); });
  add_query(table, "host:window.is_focused",
            [](Window& w) -> Result<nlohmann::json> { return nlohmann::json(HOST_TRY(w.is_focused())); });
  add_query(table, "host:window.is_visible",
            [](Window& w) -> Result<nlohmann::json> { return nlohmann::json(HOST_TRY(w.is_visible())); });
  add_query(table, "host:window.is_maximized", [](Window& w) -> Result<nlohmann::json> {
    // Maximized, minimized and fullscreen are each read from a fresh states() query.
    return nlohmann::json(HOST_TRY(w.states()).maximized);
  });
  add_query(table, "host:window.is_minimized", [](Window& w) -> Result<nlohmann::json> {
    return nlohmann::json(HOST_TRY(w.states()).minimized);
  });
  add_query(table, "host:window.is_fullscreen", [](Window& w) -> Result<nlohmann::json> {
    return nlohmann::json(HOST_TRY(w.states()).fullscreen);
  });
  add_spec_flag(table, "host:window.is_decorated", [](const WindowSpec& s) { return s.decorations; });
  add_spec_flag(table, "host:window.is_resizable", [](const WindowSpec& s) { return s.resizable; });
  // A window that cannot be resized cannot be maximized either; every window may be
  // minimized and closed, and takes input.
  add_spec_flag(table, "host:window.is_maximizable", [](const WindowSpec& s) { return s.resizable; });
  // These three answer true for every spec.
  add_spec_flag(table, "host:window.is_minimizable", [](const WindowSpec&) { return true; });
  add_spec_flag(table, "host:window.is_closable", [](const WindowSpec&) { return true; });
  add_spec_flag(table, "host:window.is_enabled", [](const WindowSpec&) { return true; });
  add_spec_flag(table, "host:window.is_always_on_top", [](const WindowSpec& s) { return s.always_on_top; });
  add_spec_flag(table, "host:window.is_skip_taskbar", [](const WindowSpec& s) { return s.skip_taskbar; });
  add_spec_flag(table, "host:window.is_transparent", [](const WindowSpec& s) { return s.transparent; });
  add_query(table, "host:window.current_monitor", [](Window& w) -> Result<nlohmann::json> {
    return monitor_or_null(HOST_TRY(w.current_monitor()));
  });
  table.add("host:window.primary_monitor", [](Invoke& call) -> Result<nlohmann::json> {
    auto all = HOST_TRY(monitors(call));
    // The first monitor the app lists is taken as primary. No monitors gives null.
    return all.empty() ? nlohmann::json(nullptr) : to_json(all.front());
  });
  table.add("host:window.available_monitors", [](Invoke& call) -> Result<nlohmann::json> {
    auto list = nlohmann::json::array();
    for (const auto& m : HOST_TRY(monitors(call))) list.push_back(to_json(m));
    return list;
  });
  table.add("host:window.monitor_from_point", [](Invoke& call) -> Result<nlohmann::json> {
    const double x = HOST_TRY(number_arg(call.args(), "x"));
    const double y = HOST_TRY(number_arg(call.args(), "y"));
    const auto all = HOST_TRY(monitors(call));
    // The first listed monitor containing the point wins. A point in a gap between monitors, or
    // off every screen, gives null.
    auto it = std::find_if(all.begin(), all.end(), [&](const Monitor& m) { return contains(m, x, y); });
    return it == all.end() ? nlohmann::json(nullptr) : to_json(*it);
  });
  table.add("host:window.cursor_position", [](Invoke& call) -> Result<nlohmann::json> {
    return to_json(HOST_TRY(call.app().cursor_position()));
  });
  // Result is null JSON on success, or a destroyed error when the window is gone.
  table.add("host:window.start_dragging", [](Invoke& c) { return act(c, &NativeWindow::start_dragging); });
  table.add("host:window.internal_toggle_maximize",
            [](Invoke& c) { return act(c, &NativeWindow::toggle_maximize); });
}

void add_webview_commands(Table& table) {
  // One web view per window, labelled as its window.
  table.add("host:webview.all", [](Invoke& call) -> Result<nlohmann::json> {
    auto views = nlohmann::json::array();
    // Each window's label serves as both the view's label and its window label.
    for (const auto& [label, window] : call.app().windows())
      views.push_back({{"label", label}, {"window_label", label}});
    return views;
  });
  add_query(table, "host:webview.position", [](Window& w) -> Result<nlohmann::json> {
    // Position and size both come from webview_bounds, each in its own query.
    return to_json(HOST_TRY(w.webview_bounds()).position);
  });
  add_query(table, "host:webview.size",
            [](Window& w) -> Result<nlohmann::json> { return to_json(HOST_TRY(w.webview_bounds()).size); });
  // Opens devtools through act, so only on the calling window and on the UI thread.
  table.add("host:webview.internal_toggle_devtools",
            [](Invoke& c) { return act(c, &NativeWindow::open_devtools); });
}

}  // namespace host::commands
