/*
 * Window is a handle over a shared WindowCore whose native window is touched only on the UI
 * thread. Commands go through act: on the UI thread they run at once and return their result; from
 * other threads they are posted and reported as successful, and a later failure is discarded.
 * Queries go through query, which runs the call through on_ui and returns its result. The core
 * holds its app only weakly: a gone app gives not_found, and a destroyed or not yet created window
 * gives destroyed. WindowBuilder::build registers the label in the app's window table before
 * creating the native window and removes it if that creation fails.
 */
#include "host/window.hpp"

#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "host/native_title.hpp"

namespace host {
namespace {

// Gives null both for a null core and for an app that no longer exists.
std::shared_ptr<AppCore> app_of(const std::shared_ptr<WindowCore>& w) {
  return w ? w->app.lock() : nullptr;
}

// An operation that answers nothing: done at once on the UI thread, posted from others.
template <class F>
Result<void> act(const std::shared_ptr<WindowCore>& w, F f) {
  auto app = app_of(w);
  if (!app) return error(ErrorKind::not_found, "no such window");
  if (app->on_ui_thread()) {
    if (w->destroyed || !w->native) return error(ErrorKind::destroyed, "the window is destroyed");
    return f(*w->native);
  }
  // The task holds its own copy of w so the core outlives the wait, and it checks destroyed again
  // because the window may have gone between the post and the run.
  app->backend->post([w, f]() mutable {
    if (!w->destroyed && w->native) ignore_failure(f(*w->native));
  });
  // Success here means only that the call was queued.
  return {};
}

// A query: answered on the UI thread, waited for from other threads.
template <class R, class F>
Result<R> query(const std::shared_ptr<WindowCore>& w, F f) {
  auto app = app_of(w);
  if (!app) return error(ErrorKind::not_found, "no such window");
  // The lambda captures w and f by reference, so on_ui must have finished running it before it
  // returns.
  return app->on_ui([&]() -> Result<R> {
    if (w->destroyed || !w->native) return error(ErrorKind::destroyed, "the window is destroyed");
    return f(*w->native);
  });
}

}  // namespace

// A new App handle over the same core; empty once the app is gone.
std::optional<App> Window::app() const {
  auto app = app_of(core_);
  if (!app) return std::nullopt;
  return App(std::move(app));
}

// label and spec are read without the UI thread or a lock; build sets them and they do not change
// afterwards.
const std::string& Window::label() const {
  return core_->label;
}
const WindowSpec& Window::spec() const {
  return core_->spec;
}

Result<void> Window::show() {
  return act(core_, [](NativeWindow& n) { return n.show(); });
}
Result<void> Window::hide() {
  return act(core_, [](NativeWindow& n) { return n.hide(); });
}
Result<void> Window::set_focus() {
  return act(core_, [](NativeWindow& n) { return n.set_focus(); });
}
// Through act, so from another thread this returns success before the window is gone.
Result<void> Window::destroy() {
  return act(core_, [](NativeWindow& n) { return n.destroy(); });
}
Result<void> Window::open_devtools() {
  return act(core_, [](NativeWindow& n) { return n.open_devtools(); });
}
Result<void> Window::popup_menu(Menu menu, std::optional<LogicalPosition> at) {
  auto app = app_of(core_);
  if (!app) return error(ErrorKind::not_found, "no such window");
  return app->on_ui([&]() -> Result<void> {
    // Checked before destroyed, so an invalid menu is reported even for a destroyed window.
    HOST_TRY(validate_menu(menu));
    if (core_->destroyed || !core_->native) return error(ErrorKind::destroyed, "the window is destroyed");
    return core_->native->popup_menu(menu, at);
  });
}
Result<void> Window::set_menu(std::optional<Menu> bar) {
  auto app = app_of(core_);
  if (!app) return error(ErrorKind::not_found, "no such window");
  return app->on_ui([&]() -> Result<void> {
    // Only a window built with a menu bar accepts one; removing the bar (no menu) is allowed
    // either way.
    if (bar && !core_->spec.menu_bar)
      return error(ErrorKind::unavailable, "the window \"" + core_->label + "\" has no menu bar");
    if (bar) {
      HOST_TRY(validate_menu(*bar));
    }
    if (core_->destroyed || !core_->native) return error(ErrorKind::destroyed, "the window is destroyed");
    // The native call comes first; the stored menus change only when it succeeds.
    HOST_TRY(core_->native->set_menu(bar));
    std::lock_guard lock(app->menu_mutex);
    // Any page_window_menus entry for this label is dropped, whether a bar is set or removed.
    app->page_window_menus.erase(core_->label);
    if (bar)
      app->window_menus[core_->label] = std::move(*bar);
    else
      app->window_menus.erase(core_->label);
    return {};
  });
}
// Reads the stored copy instead of the native window, so no UI thread is needed; empty for a
// destroyed window or when no bar was set.
std::optional<Menu> Window::menu() const {
  auto app = app_of(core_);
  if (!app || core_->destroyed) return std::nullopt;
  std::lock_guard lock(app->menu_mutex);
  auto it = app->window_menus.find(core_->label);
  if (it == app->window_menus.end()) return std::nullopt;
  return it->second;
}
Result<void> Window::set_title(const std::string& title) {
  // The title is converted on the calling thread, once, before any posting.
  return act(core_, [title = native_title(title)](NativeWindow& n) { return n.set_title(title); });
}
// The script is copied because the posted task may run after the caller's string is gone.
Result<void> Window::eval(const std::string& script) {
  return act(core_, [script](NativeWindow& n) { return n.eval(script); });
}
Result<void> Window::set_inner_size(LogicalSize size) {
  return act(core_, [size](NativeWindow& n) { return n.set_inner_size(size); });
}
Result<void> Window::set_outer_position(LogicalPosition position) {
  return act(core_, [position](NativeWindow& n) { return n.set_outer_position(position); });
}
Result<void> Window::set_icon(const Icon& icon) {
  return act(core_, [icon](NativeWindow& n) { return n.set_icon(icon); });
}

Result<std::string> Window::title() const {
  return query<std::string>(core_, [](NativeWindow& n) { return n.title(); });
}
Result<bool> Window::is_visible() const {
  return query<bool>(core_, [](NativeWindow& n) { return n.is_visible(); });
}
Result<bool> Window::is_focused() const {
  return query<bool>(core_, [](NativeWindow& n) { return n.is_focused(); });
}
Result<PhysicalSize> Window::inner_size() const {
  return query<PhysicalSize>(core_, [](NativeWindow& n) { return n.inner_size(); });
}
Result<double> Window::scale_factor() const {
  return query<double>(core_, [](NativeWindow& n) { return n.scale_factor(); });
}
Result<PhysicalPosition> Window::outer_position() const {
  return query<PhysicalPosition>(core_, [](NativeWindow& n) { return n.outer_position(); });
}
Result<std::optional<Monitor>> Window::current_monitor() const {
  return query<std::optional<Monitor>>(core_, [](NativeWindow& n) { return n.current_monitor(); });
}
Result<std::string> Window::url() const {
  return query<std::string>(core_, [](NativeWindow& n) { return n.url(); });
}

Result<PhysicalPosition> Window::inner_position() const {
  return query<PhysicalPosition>(core_, [](NativeWindow& n) { return n.inner_position(); });
}
Result<PhysicalSize> Window::outer_size() const {
  return query<PhysicalSize>(core_, [](NativeWindow& n) { return n.outer_size(); });
}
Result<WindowStates> Window::states() const {
  return query<WindowStates>(core_, [](NativeWindow& n) { return n.states(); });
}
Result<Theme> Window::theme() const {
  return query<Theme>(core_, [](NativeWindow& n) { return n.theme(); });
}
Result<PhysicalRect> Window::webview_bounds() const {
  return query<PhysicalRect>(core_, [](NativeWindow& n) { return n.webview_bounds(); });
}

WindowBuilder::WindowBuilder(App app, std::string label, std::string page) : app_(app.core()) {
  spec_.label = std::move(label);
  spec_.page = std::move(page);
}

Result<Window> WindowBuilder::build() {
  auto app = app_;
  return app->on_ui([&]() -> Result<Window> {
    auto core = std::make_shared<WindowCore>();
    core->label = spec_.label;
    core->spec = spec_;
    // Only the core's copy holds the converted title; spec_ keeps the text as given.
    core->spec.title = native_title(spec_.title);
    core->app = app;
    {
      std::lock_guard lock(app->windows_mutex);
      // Checking and inserting under one lock hold keeps two windows from claiming the same label;
      // a duplicate fails before any native window exists.
      if (app->windows.count(spec_.label))
        return error(ErrorKind::invalid_argument,
                     "a window with the label \"" + spec_.label + "\" already exists");
      // Until native is set, act and query report this window as destroyed.
      app->windows.emplace(spec_.label, core);
    }
    auto native = app->backend->create_window(core);
    if (!native) {
      std::lock_guard lock(app->windows_mutex);
      // Removes the label again so a later build with it can succeed.
      app->windows.erase(spec_.label);
      return native.error();
    }
    core->native = std::move(native.value());
    return Window(core);
  });
}

}  // namespace host
