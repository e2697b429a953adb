/*
 * Links the window, tray and native layers to the AppCore they belong to. Queries go straight to
 * the core. Events and page calls go through report: each becomes a closure on the core's event
 * queue, which runs later and captures weak pointers to the core and to the window or tray. A
 * closure whose target is gone by delivery does nothing, except page_call, which answers the page
 * with an error.
 */
#include "host/detail/core_link.hpp"

#include "host/detail/app_core.hpp"

namespace host {

const Context& CoreLink::context() const {
  return core_->context;
}

Environment& CoreLink::environment() const {
  return core_->environment();
}

std::vector<std::string> CoreLink::page_scripts_for(const WindowCore& window) const {
  return core_->page_scripts_for(window);
}

Result<std::filesystem::path> CoreLink::local_data_dir() const {
  return core_->handle().local_data_dir();
}

std::optional<std::string> CoreLink::take_activation_token() {
  return core_->take_activation_token();
}

bool CoreLink::allows_navigation(const std::shared_ptr<WindowCore>& window, std::string_view url) {
  // Once the core is being destroyed, weak_from_this has expired, so every navigation is refused.
  if (core_->weak_from_this().expired()) return false;
  return core_->allows_navigation(window, url);
}

std::shared_ptr<WindowCore> CoreLink::window(const std::string& label) const {
  // The lock guards the windows map against changes from other threads during the lookup.
  std::lock_guard lock(core_->windows_mutex);
  auto it = core_->windows.find(label);
  return it == core_->windows.end() ? nullptr : it->second;
}

bool CoreLink::tasks_idle() const {
  return core_->tasks.idle();
}

void CoreLink::report(std::function<void(AppCore&)> fn) {
  // While the core is being destroyed its queue may already be gone.
  std::weak_ptr<AppCore> weak = core_->weak_from_this();
  auto core = weak.lock();
  if (!core) return;
  // The queued closure holds only the weak pointer, so a pending event does not keep the core
  // alive; if the core is gone at delivery, fn is skipped.
  core->events.deliver([weak, fn = std::move(fn)] {
    if (auto core = weak.lock()) fn(*core);
  });
}

void CoreLink::window_event(std::weak_ptr<WindowCore> window, WindowEvent event) {
  report([window = std::move(window), event](AppCore& core) {
    if (auto w = window.lock()) core.emit_window_event(w, event);
  });
}

void CoreLink::page_load(std::weak_ptr<WindowCore> window, PageLoadEvent event) {
  report([window = std::move(window), event = std::move(event)](AppCore& core) {
    if (auto w = window.lock()) core.emit_page_load(w, event);
  });
}

void CoreLink::page_call(std::weak_ptr<WindowCore> window, std::string origin, bool top_frame,
                         std::string command, nlohmann::json args, Responder responder) {
  report([window = std::move(window), origin = std::move(origin), top_frame, command = std::move(command),
          args = std::move(args), responder = std::move(responder)](AppCore& core) mutable {
    auto w = window.lock();
    // A window gone before delivery still gets its responder called with a failure, so the page is
    // not left waiting.
    if (!w) {
      responder(false, "the window is closing");
      return;
    }
    core.handle_page_call(w, origin, top_frame, std::move(command), std::move(args), std::move(responder));
  });
}

void CoreLink::menu_item(MenuItem item, std::function<void()> then) {
  report([item = std::move(item), then = std::move(then)](AppCore& core) {
    core.menu_item_activated(item);
    // then runs only after the activation is handled, and only if it is non-empty.
    if (then) then();
  });
}

void CoreLink::tray_event(std::weak_ptr<TrayCore> tray, TrayEvent event) {
  report([tray = std::move(tray), event](AppCore& core) {
    if (auto t = tray.lock()) core.emit_tray_event(t, event);
  });
}

void CoreLink::shortcut(Shortcut shortcut, ShortcutState state) {
  report([shortcut = std::move(shortcut), state](AppCore& core) { core.emit_shortcut(shortcut, state); });
}

void CoreLink::close_request(std::weak_ptr<WindowCore> window, std::function<void()> go_ahead) {
  report([window = std::move(window), go_ahead = std::move(go_ahead)](AppCore& core) {
    auto w = window.lock();
    // A window already destroyed or gone is skipped. go_ahead runs only when close_requested
    // approves the close.
    if (!w || w->destroyed) return;
    if (core.close_requested(w)) go_ahead();
  });
}

void CoreLink::window_destroyed(const std::shared_ptr<WindowCore>& window) {
  if (core_->weak_from_this().expired()) return;
  core_->window_destroyed(window);
}

void CoreLink::mute() {
  // Skipped once the core is being destroyed, the same check as in allows_navigation.
  if (!core_->weak_from_this().expired()) core_->events.mute();
}

}  // namespace host
