// Windows: one top-level window holding one web view, keyed by a unique label.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/geometry.hpp"
#include "host/icon.hpp"
#include "host/menu.hpp"
#include "host/result.hpp"

namespace host {

class App;
struct WindowCore;

// Every property a window can be created with. Defaults are the framework's.
struct WindowSpec {
  std::string label;
  std::string page = "index.html";  // path of the entry page in the asset set, may carry "#fragment"
  std::string title = "host window";
  LogicalSize inner_size{800, 600};  // the web view's, below a menu bar
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool centered = false;
  bool drag_drop_handler = true;  // off: file drops are left to the page
  // Off: the window never shows a menu bar, neither the application's nor one of its own,
  // so no menu accelerator acts in it and its web view fills it.
  bool menu_bar = true;
  std::optional<std::string> additional_browser_args;
  std::optional<std::filesystem::path> data_directory;
  std::vector<std::string> init_scripts;  // run at document start, top frame only
};

// A window's states that the user and the window manager decide.
struct WindowStates {
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool operator==(const WindowStates&) const = default;
};

enum class Theme { light, dark };

class Window {
 public:
  Window() = default;
  explicit Window(std::shared_ptr<WindowCore> core) : core_(std::move(core)) {}

  const std::string& label() const;
  explicit operator bool() const { return core_ != nullptr; }
  // The application the window belongs to; nothing once the application is gone.
  std::optional<App> app() const;
  bool operator==(const Window& other) const { return core_ == other.core_; }

  // Operations. From a thread other than the UI thread the fire-and-forget ones are
  // posted to it, and the queries wait for its answer.
  Result<void> show();
  Result<void> hide();
  Result<void> set_focus();
  Result<void> destroy();  // no close request is raised
  Result<void> set_title(const std::string& title);
  Result<void> eval(const std::string& script);
  Result<void> set_inner_size(LogicalSize size);  // the web view's, as inner_size()
  Result<void> set_outer_position(LogicalPosition position);
  Result<void> set_icon(const Icon& icon);
  Result<void> open_devtools();
  // The menu as a context menu over the window's web view, at a point of it in logical
  // pixels, else at the pointer. Checked as App::set_menu checks a bar; its items' clicks
  // reach the menu listeners as the bar's do.
  Result<void> popup_menu(Menu menu, std::optional<LogicalPosition> at = {});
  // A menu bar of the window's own, shown instead of the application's (App::set_menu)
  // and kept while the application's changes; none: the window shows the application's
  // again. Checked as App::set_menu checks a bar; its marks are the application's (one id,
  // one mark). The window's own bar goes with the window. A window made without a menu bar
  // refuses a bar (ErrorKind::unavailable).
  Result<void> set_menu(std::optional<Menu> bar);
  std::optional<Menu> menu() const;  // the window's own bar, with the marks as they are now

  Result<std::string> title() const;
  Result<bool> is_visible() const;
  Result<bool> is_focused() const;
  // The web view's size: the client area below the menu bar, as the page sees it.
  Result<PhysicalSize> inner_size() const;
  Result<double> scale_factor() const;
  Result<PhysicalPosition> outer_position() const;
  Result<std::optional<Monitor>> current_monitor() const;
  Result<std::string> url() const;
  Result<PhysicalPosition> inner_position() const;
  Result<PhysicalSize> outer_size() const;
  Result<WindowStates> states() const;
  Result<Theme> theme() const;
  Result<PhysicalRect> webview_bounds() const;

  const WindowSpec& spec() const;  // what the window was created with
  std::shared_ptr<WindowCore> core() const { return core_; }

 private:
  std::shared_ptr<WindowCore> core_;
};

class WindowBuilder {
 public:
  WindowBuilder(App app, std::string label, std::string page);

  WindowBuilder& title(std::string t) {
    spec_.title = std::move(t);
    return *this;
  }
  WindowBuilder& inner_size(double w, double h) {
    spec_.inner_size = {w, h};
    return *this;
  }
  WindowBuilder& resizable(bool v) {
    spec_.resizable = v;
    return *this;
  }
  WindowBuilder& visible(bool v) {
    spec_.visible = v;
    return *this;
  }
  WindowBuilder& focused(bool v) {
    spec_.focused = v;
    return *this;
  }
  WindowBuilder& decorations(bool v) {
    spec_.decorations = v;
    return *this;
  }
  WindowBuilder& transparent(bool v) {
    spec_.transparent = v;
    return *this;
  }
  WindowBuilder& always_on_top(bool v) {
    spec_.always_on_top = v;
    return *this;
  }
  WindowBuilder& skip_taskbar(bool v) {
    spec_.skip_taskbar = v;
    return *this;
  }
  WindowBuilder& center() {
    spec_.centered = true;
    return *this;
  }
  WindowBuilder& disable_drag_drop_handler() {
    spec_.drag_drop_handler = false;
    return *this;
  }
  WindowBuilder& menu_bar(bool v) {
    spec_.menu_bar = v;
    return *this;
  }
  WindowBuilder& additional_browser_args(std::string a) {
    spec_.additional_browser_args = std::move(a);
    return *this;
  }
  WindowBuilder& data_directory(std::filesystem::path p) {
    spec_.data_directory = std::move(p);
    return *this;
  }
  WindowBuilder& initialization_script(std::string s) {
    spec_.init_scripts.push_back(std::move(s));
    return *this;
  }

  const WindowSpec& spec() const { return spec_; }
  Result<Window> build();

 private:
  std::shared_ptr<struct AppCore> app_;
  WindowSpec spec_;
};

enum class WindowEventKind {
  resized,
  moved,
  close_requested,
  destroyed,
  focused,
  scale_factor_changed,
  drag_drop
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::resized;
  PhysicalSize size;          // resized
  PhysicalPosition position;  // moved
  bool focused = false;       // focused: gained (true) or lost (false)
  double scale_factor = 1.0;  // scale_factor_changed
  // close_requested: a listener refuses the close with prevent_close().
  void prevent_close() const { close_prevented = true; }
  mutable bool close_prevented = false;
};

struct PageLoadEvent {
  enum class Kind { started, finished };
  std::string url;
  Kind kind;
};

}  // namespace host
