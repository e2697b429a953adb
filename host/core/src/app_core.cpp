#include "host/detail/app_core.hpp"

#include "framework_commands.hpp"
#include "host/detail/menu_tree.hpp"
#include "host/facility.hpp"
#include "host/local_origin.hpp"
#include "host/url.hpp"
#include "page_scripts.hpp"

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

void AppCore::drop_page(const std::string& label) {
  page_listeners.drop_window(label);
  page_resources.drop_window(label);
  // The page's own bar for its window goes with it: the window shows the application's.
  bool had_page_bar = false;
  {
    std::lock_guard lock(menu_mutex);
    had_page_bar = page_window_menus.erase(label) > 0;
    if (had_page_bar) window_menus.erase(label);
  }
  if (!had_page_bar) return;
  std::shared_ptr<WindowCore> window;
  {
    std::lock_guard lock(windows_mutex);
    if (auto it = windows.find(label); it != windows.end()) window = it->second;
  }
  if (window && !window->destroyed && window->native) ignore_failure(window->native->set_menu(std::nullopt));
}

void AppCore::emit_page_load(const std::shared_ptr<WindowCore>& window, const PageLoadEvent& event) {
  // A new document: the old page's handlers and what it made are gone with it.
  if (event.kind == PageLoadEvent::Kind::started) drop_page(window->label);
  if (!page_load_hook) return;
  Window handle(window);
  page_load_hook(handle, event);
}

void AppCore::menu_item_activated(const MenuItem& item) {
  if (!item.enabled) return;
  if (item.kind == MenuKind::check) {
    // The core's mark is the one that counts; a click on an item whose menu was replaced
    // meanwhile has no mark left to flip.
    auto mark = check_mark(item.id);
    // A page's pop-up item has no mark here: its page hears the click and keeps its own.
    if (mark)
      set_check_mark(item.id, !*mark);
    else if (!item.id.starts_with("page:"))
      return;
  }
  if (item.kind == MenuKind::predefined) {
    // Quit is the same everywhere; the editing items act on a web view, so the backend
    // carries them out.
    if (item.role == Predefined::quit) handle().exit(0);
    return;
  }
  App app = handle();
  // A page's own item: its page hears of it, not the program.
  if (item.id.starts_with("page:")) {
    const auto colon = item.id.find(':', 5);
    if (colon == std::string::npos) return;
    ignore_failure(app.emit_to(item.id.substr(5, colon - 5), "menu", {{"id", item.id.substr(colon + 1)}}));
    return;
  }
  for (auto& listener : menu_listeners) listener(app, item.id);
}

std::optional<bool> AppCore::check_mark(const std::string& id) const {
  std::lock_guard lock(menu_mutex);
  std::optional<bool> mark;
  auto look = [&](const Menu& menu) {
    for_each_menu_item(menu.items, [&](const MenuItem& item) {
      if (!mark && item.kind == MenuKind::check && item.id == id) mark = item.checked;
    });
  };
  if (app_menu) look(*app_menu);
  for (const auto& [label, bar] : window_menus) look(bar);
  for (const auto& tray : trays)
    if (tray->spec.menu) look(*tray->spec.menu);
  return mark;
}

namespace {

// Changes every item of the bars and the trays' menus that `which` picks; the last one
// changed, if any.
template <class Which, class Change>
std::optional<MenuItem> change_items(std::optional<Menu>& bar, std::map<std::string, Menu>& window_bars,
                                     const std::vector<std::shared_ptr<TrayCore>>& trays, Which which,
                                     Change change) {
  std::optional<MenuItem> changed;
  auto visit = [&](Menu& menu) {
    for_each_menu_item(menu.items, [&](MenuItem& item) {
      if (!which(item)) return;
      change(item);
      changed = item;
    });
  };
  if (bar) visit(*bar);
  for (auto& [label, window_bar] : window_bars) visit(window_bar);
  for (const auto& tray : trays)
    if (tray->spec.menu) visit(*tray->spec.menu);
  return changed;
}

}  // namespace

bool AppCore::set_check_mark(const std::string& id, bool checked) {
  std::optional<MenuItem> changed;
  {
    std::lock_guard lock(menu_mutex);
    changed = change_items(
        app_menu, window_menus, trays,
        [&](const MenuItem& item) { return item.kind == MenuKind::check && item.id == id; },
        [&](MenuItem& item) { item.checked = checked; });
  }
  if (!changed) return false;
  backend->menu_item_changed(*changed);
  return true;
}

bool AppCore::set_item_text(const std::string& id, const std::string& text) {
  std::vector<MenuItem> changed;
  {
    std::lock_guard lock(menu_mutex);
    // A check item and a plain item may share an id across menus; each is told as it is.
    change_items(
        app_menu, window_menus, trays,
        [&](const MenuItem& item) {
          return (item.kind == MenuKind::check || item.kind == MenuKind::item) && item.id == id;
        },
        [&](MenuItem& item) {
          item.text = text;
          changed.push_back(item);
        });
  }
  for (const MenuItem& item : changed) backend->menu_item_changed(item);
  return !changed.empty();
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
  std::vector<std::string> scripts{std::string(page_scripts::events())};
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
  drop_page(window->label);
  {
    std::lock_guard lock(menu_mutex);
    window_menus.erase(window->label);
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

std::shared_ptr<BlockingAnswer> AppCore::wait_for_answer() {
  auto answer = std::make_shared<BlockingAnswer>(tasks);
  std::lock_guard lock(blocking_mutex_);
  std::erase_if(blocking_, [](const std::weak_ptr<BlockingAnswer>& w) { return w.expired(); });
  blocking_.push_back(answer);
  return answer;
}

void AppCore::release_blocking() {
  std::vector<std::weak_ptr<BlockingAnswer>> waiting;
  {
    std::lock_guard lock(blocking_mutex_);
    waiting.swap(blocking_);
  }
  for (auto& w : waiting)
    if (auto answer = w.lock()) answer->give(false);
}

std::optional<std::string> AppCore::take_activation_token() {
  std::lock_guard lock(token_mutex_);
  auto token = std::move(activation_token_);
  activation_token_.reset();
  return token;
}

void AppCore::set_activation_token(std::string token) {
  std::lock_guard lock(token_mutex_);
  activation_token_ = std::move(token);
}

void AppCore::deliver_event(std::function<void()> fn) {
  std::weak_ptr<AppCore> weak = weak_from_this();
  backend->post([weak, fn = std::move(fn)]() mutable {
    if (auto core = weak.lock()) core->events.deliver(std::move(fn));
  });
}

}  // namespace host
