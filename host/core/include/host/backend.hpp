// The narrow interface a platform backend implements: the toolkit's work only. The public
// API above it (App, Window, the facility handles) keeps the checks — threads, labels,
// permissions — in one place; backends only do what the platform does. The process around
// the program (arguments, directories, clock, ending at once) is host::Environment.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog.hpp"
#include "host/geometry.hpp"
#include "host/icon.hpp"
#include "host/menu.hpp"
#include "host/result.hpp"
#include "host/shortcut.hpp"
#include "host/tray.hpp"
#include "host/window.hpp"

namespace host {

class CoreLink;
struct WindowCore;
struct TrayCore;

// One window with its web view, as the platform holds it. Called on the UI thread only.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> destroy() = 0;  // the backend then reports the destruction
  virtual Result<void> set_title(const std::string& title) = 0;
  virtual Result<void> eval(const std::string& script) = 0;
  // The inner size is the web view's: a menu bar's height comes on top of it.
  virtual Result<void> set_inner_size(LogicalSize size) = 0;
  virtual Result<void> set_outer_position(LogicalPosition position) = 0;
  virtual Result<void> set_icon(const Icon& icon) = 0;
  virtual Result<void> open_devtools() = 0;
  virtual Result<std::string> title() const = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_focused() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
  virtual Result<std::string> url() const = 0;
  // The client area's top-left corner on the screen, and the size with the frame.
  virtual Result<PhysicalPosition> inner_position() const = 0;
  virtual Result<PhysicalSize> outer_size() const = 0;
  // What the window manager made of the window (the page cannot change these).
  virtual Result<WindowStates> states() const = 0;
  // The colour scheme the window is drawn in.
  virtual Result<Theme> theme() const = 0;
  // The web view's place in the window's client area (below a menu bar).
  virtual Result<PhysicalRect> webview_bounds() const = 0;
  // The page's own window controls (a drawn title bar).
  virtual Result<void> start_dragging() {
    return error(ErrorKind::unavailable, "dragging is not supported here");
  }
  virtual Result<void> toggle_maximize() {
    return error(ErrorKind::unavailable, "maximizing is not supported here");
  }
  // A checked menu as a context menu over the web view, at a point of it (else at the
  // pointer); a chosen item is reported as the bar's are.
  virtual Result<void> popup_menu(const Menu& /*menu*/, std::optional<LogicalPosition> /*at*/) {
    return error(ErrorKind::unavailable, "pop-up menus are not supported here");
  }
  // The window's own menu bar, already checked (none: the application's bar, as
  // Backend::set_menu last gave it); a change of the application's bar leaves it alone.
  // Never called with a bar for a window made without one (WindowSpec::menu_bar).
  virtual Result<void> set_menu(const std::optional<Menu>& /*bar*/) {
    return error(ErrorKind::unavailable, "a window's own menu bar is not supported here");
  }
};

// One tray icon. Called on the UI thread only, after the core has put the new value in the
// tray's spec (the value is given again for convenience).
class NativeTray {
 public:
  virtual ~NativeTray() = default;
  virtual Result<void> set_menu(const std::optional<Menu>& menu) = 0;
  virtual Result<void> set_tooltip(const std::string& tooltip) = 0;
  virtual Result<void> set_icon(const Icon& icon) = 0;
  virtual Result<void> set_title(const std::string& title) = 0;
  // Hidden, the icon is withdrawn from the notification area; shown, it is offered again.
  virtual Result<void> set_visible(bool visible) = 0;
  virtual Result<void> set_menu_on_left_click(bool on_left_click) = 0;
  // Destroying it removes the icon from the notification area.
};

class Backend {
 public:
  virtual ~Backend() = default;

  // After every facility's set-up step (a second copy of the program never gets here);
  // the platform's toolkit is initialised here, not before. The link is all the backend
  // sees of the core: what it asks and what it reports (core_link.hpp).
  virtual Result<void> initialize(CoreLink core) = 0;
  // Runs the event loop on the calling thread (the UI thread) until quit(); calls
  // on_ready once when the loop is ready. Gives the exit code.
  virtual int run(std::function<void()> on_ready) = 0;
  virtual void post(std::function<void()> task) = 0;  // from any thread
  virtual void quit(int code) = 0;
  // Clean-up, then the program starts again with these arguments (its own path first).
  virtual void restart(std::vector<std::string> arguments) = 0;

  virtual Result<std::unique_ptr<NativeWindow>> create_window(const std::shared_ptr<WindowCore>& window) = 0;

  // The application's bar, for every window without a bar of its own, except those made
  // without a menu bar (WindowSpec::menu_bar), which show none and take no accelerator.
  virtual Result<void> set_menu(const Menu& bar) = 0;
  // An installed item changed (a check item's mark, an item's text), for every item with
  // its id, in the bars (the application's and the windows' own) and the tray menus.
  virtual void menu_item_changed(const MenuItem& item) = 0;
  // ErrorKind::unavailable when the desktop offers no notification area to reach (on Linux:
  // no session bus, or one that does not answer within a few seconds).
  virtual Result<std::unique_ptr<NativeTray>> create_tray(const std::shared_ptr<TrayCore>& tray) = 0;

  virtual void show_dialog(const MessageDialog& dialog, std::function<void(bool)> on_answer) = 0;
  virtual Result<void> write_clipboard(const std::string& text) = 0;
  virtual Result<void> open_url(const std::string& url) = 0;
  virtual Result<void> register_shortcut(const Shortcut& shortcut) = 0;
  virtual Result<void> unregister_shortcut(const Shortcut& shortcut) = 0;

  // The screen as the page's window queries see it, on the UI thread: every monitor, the
  // primary one first (empty when there is no display), and the pointer's place on it.
  virtual Result<std::vector<Monitor>> monitors() = 0;
  virtual Result<PhysicalPosition> cursor_position() = 0;
};

}  // namespace host
