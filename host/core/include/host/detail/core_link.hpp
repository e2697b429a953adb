// All a backend sees of the core: what it may ask, and what it reports. A report is an
// event: handled on the UI thread one at a time, in arrival order, and not before set-up
// has finished (event_queue.hpp); the backend never reaches the core's state, locks or
// queue itself. A report that arrives while the application is being torn down is dropped.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/config.hpp"
#include "host/detail/window_core.hpp"
#include "host/environment.hpp"
#include "host/invoke.hpp"
#include "host/menu.hpp"
#include "host/shortcut.hpp"
#include "host/tray.hpp"
#include "host/window.hpp"

namespace host {

class CoreLink {
 public:
  explicit CoreLink(AppCore& core) : core_(&core) {}

  // --- asked; any thread unless said ---
  const Context& context() const;
  Environment& environment() const;
  // The scripts a window's page gets at document start: the facilities' first, then its own.
  std::vector<std::string> page_scripts_for(const WindowCore& window) const;
  Result<std::filesystem::path> local_data_dir() const;
  // The activation token of the last second start, for the next window brought forward.
  std::optional<std::string> take_activation_token();
  // UI thread, answered at once: asked before every navigation, top level and sub-frames.
  bool allows_navigation(const std::shared_ptr<WindowCore>& window, std::string_view url);
  // The window of this label, while it is open.
  std::shared_ptr<WindowCore> window(const std::string& label) const;
  // No worker task is running (a backend running its own loop knows when to stop waiting).
  bool tasks_idle() const;

  // --- reported, on the UI thread ---
  void window_event(std::weak_ptr<WindowCore> window, WindowEvent event);
  void page_load(std::weak_ptr<WindowCore> window, PageLoadEvent event);
  // A page called the bridge; origin is the calling frame's.
  void page_call(std::weak_ptr<WindowCore> window, std::string origin, bool top_frame, std::string command,
                 nlohmann::json args, Responder responder);
  // A menu bar or tray item was chosen; then, if given, runs in the same event after the
  // core has handled it (the toolkit's own part of a predefined item).
  void menu_item(MenuItem item, std::function<void()> then = {});
  void tray_event(std::weak_ptr<TrayCore> tray, TrayEvent event);
  void shortcut(Shortcut shortcut, ShortcutState state);
  // The user asked to close the window; go_ahead runs unless a listener refused.
  void close_request(std::weak_ptr<WindowCore> window, std::function<void()> go_ahead);
  // The window is gone: it leaves the registry at once; listeners hear it as an event.
  void window_destroyed(const std::shared_ptr<WindowCore>& window);
  // The loop is ending: nothing queued or reported later is delivered.
  void mute();

 private:
  // Queues fn(core) as an event, unless the core is going.
  void report(std::function<void(AppCore&)> fn);

  AppCore* core_;
};

}  // namespace host
