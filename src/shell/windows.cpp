/*
 * Maps instance indices to window labels and back, builds each instance window with its title,
 * size, the main window's browser arguments, its own web data directory and its server script, and
 * finds the window other code should act on. open_cloud_window is the single place windows are
 * made; principal_window and instance_window call it and then look the label up again, because
 * building reports nothing back. eval_in_active_window picks its target in order: the focused
 * instance window, then the one in process_values().last_active, then the principal instance's
 * window. That stored index comes from handle_window_event when an instance window gains focus.
 */
#include "windows.hpp"

#include "instance_list.hpp"
#include "page_scripts.hpp"
#include "server_names.hpp"
#include "state.hpp"
#include "text_rules.hpp"

namespace talvo {

std::string cloud_label(uint32_t index) {
  // Examples: 0 gives "main", 3 gives "cloud-3".
  return index == 0 ? kMainLabel : "cloud-" + std::to_string(index);
}

std::optional<uint32_t> cloud_index_from_label(std::string_view label) {
  // Of the labels four characters long, only "main" is an instance. For longer labels, "cloud-12"
  // gives 12, while "cloud-" alone or "cloud-x" gives nothing because parse_u32 needs at least one
  // digit.
  if (label.size() == 4) return label == kMainLabel ? std::optional<uint32_t>(0) : std::nullopt;
  if (label.size() < 6 || !label.starts_with("cloud-")) return std::nullopt;
  return parse_u32(label.substr(6));
}

std::string window_title(std::string_view server) {
  if (server.empty()) return "Talvo";
  return "Talvo \u2014 " + display_host(server);
}

host::WindowBuilder& copy_main_window_option(host::WindowBuilder& builder,
                                             const std::vector<host::WindowConfig>& windows) {
  // Only the first configured window labelled "main" is consulted; the loop stops there whether or
  // not it carries browser arguments.
  for (const auto& w : windows) {
    if (w.label != kMainLabel) continue;
    if (w.additional_browser_args) builder.additional_browser_args(*w.additional_browser_args);
    break;
  }
  return builder;
}

host::WindowBuilder& apply_cloud_data_dir(const host::App& app, host::WindowBuilder& builder,
                                          uint32_t index) {
  // Instance 0 keeps the default web data directory; every other instance gets a folder of its
  // own, so their pages do not share stored data.
  if (index == 0) return builder;
  auto local = app.local_data_dir();
  if (!local) return builder;  // instance 0's web data stands in
  // Example: index 2 gives <local data dir>/cloud-2.
  auto dir = *local / ("cloud-" + std::to_string(index));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return builder.data_directory(dir);
}

std::string listed_server(const host::App& app, uint32_t index) {
  return app.state<Clouds>().with([index](CloudList& c) { return server_of(c.clouds, index); });
}

host::WindowBuilder& apply_server_script(host::WindowBuilder& builder, std::string_view server) {
  if (server.empty()) return builder;
  return builder.initialization_script(server_script(server));
}

void show_and_focus(host::Window& window) {
  host::ignore_failure(window.show());
  host::ignore_failure(window.set_focus());
}

void open_cloud_window(const host::App& app, uint32_t index) {
  const std::string label = cloud_label(index);
  // Settings are applied only at creation, so an open window keeps its title and script even if
  // its listed server has changed since.
  if (auto existing = app.get_window(label)) {
    show_and_focus(*existing);
    return;
  }
  const std::string server = listed_server(app, index);
  auto builder = app.window_builder(label, "index.html");
  builder.title(window_title(server)).inner_size(1280, 800).disable_drag_drop_handler();
  copy_main_window_option(builder, app.config().windows);
  apply_cloud_data_dir(app, builder, index);
  apply_server_script(builder, server);
  // A failed build leaves no window; callers that look the label up afterwards then get nullopt.
  host::ignore_failure(builder.build());
}

std::optional<host::Window> principal_window(const host::App& app) {
  const uint32_t p = principal_index(app);
  open_cloud_window(app, p);
  return app.get_window(cloud_label(p));
}

std::optional<host::Window> instance_window(const host::App& app, uint32_t index) {
  // Unlike open_cloud_window, an open window comes back without being shown or focused.
  if (auto open = app.get_window(cloud_label(index))) return open;
  open_cloud_window(app, index);
  return app.get_window(cloud_label(index));
}

std::optional<host::Window> last_active_window(const host::App& app) {
  const uint32_t n = process_values().last_active.load();
  if (auto w = app.get_window(cloud_label(n))) {
    show_and_focus(*w);
    return w;
  }
  // The last active window may have been closed; the principal instance's window is then created
  // or brought forward.
  return principal_window(app);
}

std::optional<host::Window> focused_cloud_window(const host::App& app) {
  for (auto& [label, window] : app.windows()) {
    if (!cloud_index_from_label(label)) continue;
    auto focused = window.is_focused();
    // A failed focus query counts as not focused.
    if (focused.ok() && focused.value()) return window;
  }
  return std::nullopt;
}

void eval_in_active_window(const host::App& app, std::string script) {
  auto w = focused_cloud_window(app);
  // last_active_window already shows and focuses its window; the show_and_focus below repeats that
  // after the script has run.
  if (!w) w = last_active_window(app);
  if (!w) return;
  host::ignore_failure(w->eval(script));
  show_and_focus(*w);
}

}  // namespace talvo
