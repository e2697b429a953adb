#include "host/detail/app_core.hpp"

#include "framework_commands.hpp"
#include "host/facility.hpp"
#include "host/local_origin.hpp"
#include "host/url.hpp"

namespace host {

Facility* AppCore::find_facility(std::string_view name) const {
  for (const auto& f : facilities)
    if (f->name() == name) return f.get();
  return nullptr;
}

void AppCore::emit_window_event(const std::shared_ptr<WindowCore>& window, const WindowEvent& event) {
  Window handle(window);
  for (auto& listener : window_listeners) listener(handle, event);
}

void AppCore::emit_page_load(const std::shared_ptr<WindowCore>& window, const PageLoadEvent& event) {
  if (!page_load_hook) return;
  Window handle(window);
  page_load_hook(handle, event);
}

void AppCore::menu_item_activated(const std::shared_ptr<MenuNode>& node) {
  if (!node || !node->enabled) return;
  if (node->kind == MenuKind::check) {
    node->checked.store(!node->checked.load());
    backend->menu_item_changed(*node);
  }
  if (node->kind == MenuKind::predefined) {
    // Quit is the same everywhere; the editing items act on a web view, so the backend
    // carries them out.
    if (node->predefined == Predefined::quit) handle().exit(0);
    return;
  }
  App app = handle();
  for (auto& listener : menu_listeners) listener(app, node->id);
}

void AppCore::emit_tray_event(const std::shared_ptr<TrayCore>& tray, const TrayEvent& event) {
  if (!tray->spec.on_event) return;
  App app = handle();
  tray->spec.on_event(app, event);
}

bool AppCore::allows_navigation(const std::shared_ptr<WindowCore>& window, std::string_view target) {
  auto parsed = url::parse(target);
  if (!parsed) return false;  // an address no parser accepts is never loaded
  Window handle(window);
  for (const auto& facility : facilities) {
    if (facility->has_navigation_filter() && !facility->allows_navigation(handle, *parsed)) return false;
  }
  return true;
}

void AppCore::handle_page_call(const std::shared_ptr<WindowCore>& window, std::string_view origin,
                               bool top_frame, std::string command, nlohmann::json args,
                               Responder responder) {
  Invoke call(shared_from_this(), Window(window), command, std::move(args), std::move(responder));
  // The bridge serves only the top frame of the local origin's pages.
  const bool local = origin == kLocalOrigin;
  if (!top_frame || !local) {
    call.reject("command " + command + " not allowed: the bridge answers only the local origin's top frame");
    return;
  }
  if (is_framework_command(command)) {
    const std::string owner = command_owner(command);
    const auto* builtin = find_framework_command(command);
    auto facility = facility_commands.find(command);
    if (!builtin && facility == facility_commands.end()) {
      call.reject("command " + command + " not found");
      return;
    }
    auto scopes = check_command(context.capability, command, owner, window->label, local);
    if (!scopes) {
      call.reject("command " + command + " not allowed");
      return;
    }
    const auto& run = builtin ? builtin->run : facility->second.run;
    if (!run) {
      call.reject("command " + command + " is not supported on this platform");
      return;
    }
    run(call, *scopes);
    return;
  }
  if (!invoke_handler || !invoke_handler(call)) call.reject("command " + command + " not found");
}

std::vector<std::string> AppCore::page_scripts_for(const WindowCore& window) const {
  std::vector<std::string> scripts;
  for (const auto& facility : facilities)
    if (auto script = facility->page_script()) scripts.push_back(*script);
  for (const auto& script : window.spec.init_scripts) scripts.push_back(script);
  return scripts;
}

void AppCore::window_destroyed(const std::shared_ptr<WindowCore>& window) {
  if (window->destroyed.exchange(true)) return;
  {
    std::lock_guard lock(windows_mutex);
    auto it = windows.find(window->label);
    if (it != windows.end() && it->second == window) windows.erase(it);
  }
  // The registry knows at once; listeners hear it in turn with the other events.
  events.deliver([this, window] {
    WindowEvent event;
    event.kind = WindowEventKind::destroyed;
    emit_window_event(window, event);
  });
}

bool AppCore::close_requested(const std::shared_ptr<WindowCore>& window) {
  WindowEvent event;
  event.kind = WindowEventKind::close_requested;
  emit_window_event(window, event);
  return !event.close_prevented;
}

void AppCore::release_blocking() {
  std::vector<std::weak_ptr<BlockingAnswer>> waiting;
  {
    std::lock_guard lock(blocking_mutex);
    waiting.swap(blocking);
  }
  for (auto& w : waiting)
    if (auto answer = w.lock()) answer->give(false);
}

std::optional<std::string> AppCore::take_activation_token() {
  std::lock_guard lock(token_mutex);
  auto token = std::move(activation_token);
  activation_token.reset();
  return token;
}

}  // namespace host
