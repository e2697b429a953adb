// What the backend holds of one open window: its widgets and what was last reported of
// it. Shared by the window's handle and the backend; touched on the UI thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "glib_ptr.hpp"
#include "host/detail/window_core.hpp"
#include "menu_bar.hpp"

namespace host::gtk {

class GtkBackend;
class TopFrameGuard;

struct WindowState : std::enable_shared_from_this<WindowState> {
  GtkBackend* backend = nullptr;
  std::weak_ptr<WindowCore> core;

  // Null once the window is destroyed: a reference of our own on the toplevel, and on
  // what the window was made with. The box and the view belong to the window.
  GObjectPtr<GtkWindow> window;
  GtkWidget* box = nullptr;  // the menu bar's place, then the web view
  WebKitWebView* view = nullptr;
  GObjectPtr<WebKitUserContentManager> content;
  GObjectPtr<GtkAccelGroup> accels;
  std::unique_ptr<MenuBar> menu_bar;
  bool own_menu = false;       // the bar is the window's own, not the application's
  bool takes_menu_bar = true;  // false: made without one (WindowSpec::menu_bar), it shows none
  OwnedWidgetPtr popup;        // the page's last pop-up menu, kept until the next
  // Lets refused navigations into sub-frames only (top_frame_guard.hpp).
  std::shared_ptr<TopFrameGuard> top_frame_guard;

  // Last reported geometry and focus, so that only changes are reported.
  std::optional<PhysicalSize> reported_size;
  std::optional<PhysicalPosition> reported_position;
  bool reported_active = false;
  int reported_scale = 1;
  guint geometry_idle = 0;
  // A present that could not focus yet because the window was not mapped.
  std::optional<guint32> focus_when_mapped;
  // A top-frame load is reported once it commits or ends; one the guard stopped, never.
  bool load_unreported = false;
  bool load_stopped_by_guard = false;
  // The mouse button pressed on the page and still held: a page's window drag starts
  // from it (a drag needs the press that began it).
  struct Press {
    guint button = 0;
    int root_x = 0;
    int root_y = 0;
    guint32 time = 0;
  };
  std::optional<Press> held_press;

  bool alive() const { return bool(window); }
};

}  // namespace host::gtk
