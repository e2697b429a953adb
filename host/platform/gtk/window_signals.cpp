// What a window reports: close requests, destruction, geometry, focus and scale changes,
// page loads, and the navigation filter's answers. Events go to the core one at a time.
#include <memory>
#include <utility>

#include "backend_gtk.hpp"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include "glib_ptr.hpp"
#include "top_frame_guard.hpp"
#include "window_native.hpp"

namespace host::gtk {
namespace {

WindowState* state_of(gpointer data) {
  return static_cast<WindowState*>(data);
}

void report(WindowState* s, WindowEvent event) {
  s->backend->core().window_event(s->core, event);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  WindowState* s = state_of(data);
  // The window stays until the core lets the close go ahead.
  std::weak_ptr<WindowState> weak = s->weak_from_this();
  s->backend->core().close_request(s->core, [weak] {
    auto state = weak.lock();
    if (state && state->alive()) gtk_widget_destroy(GTK_WIDGET(state->window.get()));
  });
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  WindowState* s = state_of(data);
  if (!s->alive()) return;
  if (s->geometry_idle) g_source_remove(s->geometry_idle);
  s->geometry_idle = 0;
  s->menu_bar.reset();
  s->top_frame_guard.reset();  // before the content manager it holds rules in
  g_signal_handlers_disconnect_by_data(s->view, s);
  g_signal_handlers_disconnect_by_data(s->content.get(), s);
  g_signal_handlers_disconnect_by_data(s->window.get(), s);
  // Our reference on the toplevel outlives `s`, which forget_window may free.
  const GObjectPtr<GtkWindow> window = std::move(s->window);
  s->view = nullptr;
  s->content.reset();
  s->accels.reset();
  // The core takes the window out of its registry at once and queues the notice itself, as
  // it does for the headless backend.
  if (auto window = s->core.lock()) s->backend->core().window_destroyed(window);
  s->backend->forget_window(s);  // may free `s`
}

// Reads the window's geometry and reports what changed since the last report. Many
// configure events in one main-loop turn give one report.
gboolean report_geometry(gpointer data) {
  WindowState* s = state_of(data);
  s->geometry_idle = 0;
  if (!s->alive()) return G_SOURCE_REMOVE;
  int x = 0, y = 0;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s->window.get()));
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s->window.get()))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    x = frame.x;
    y = frame.y;
  }
  // The size the window's inner_size() gives: the web view's.
  const PhysicalSize size = view_size(*s);
  const PhysicalPosition position{x * scale, y * scale};
  if (s->reported_size != size) {
    s->reported_size = size;
    WindowEvent event;
    event.kind = WindowEventKind::resized;
    event.size = size;
    report(s, event);
  }
  if (s->reported_position != position) {
    s->reported_position = position;
    WindowEvent event;
    event.kind = WindowEventKind::moved;
    event.position = position;
    report(s, event);
  }
  return G_SOURCE_REMOVE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  WindowState* s = state_of(data);
  if (!s->geometry_idle)
    s->geometry_idle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, report_geometry, s, nullptr);
  return FALSE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
  WindowState* s = state_of(data);
  if (auto time = s->focus_when_mapped) {
    s->focus_when_mapped.reset();
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s->window.get()))) gdk_window_focus(gdk, *time);
  }
  return FALSE;
}

#ifdef GDK_WINDOWING_X11
// Whether the X server still gives this window (or the focus window GDK keeps inside it)
// the keyboard focus.
bool has_x_focus(WindowState* s) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s->window.get()));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  const ::Window ours = GDK_WINDOW_XID(gdk);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == ours) return true;
    ::Window root = None, parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}
#endif

void on_active(GObject*, GParamSpec*, gpointer data) {
  WindowState* s = state_of(data);
  const bool active = gtk_window_is_active(s->window.get());
#ifdef GDK_WINDOWING_X11
  // While a keyboard grab lasts (a global shortcut's key held down, another program's
  // menu), GTK counts the focused window as inactive although the focus stays on it: every
  // press of a global shortcut would tell the window it lost the focus.
  if (!active && has_x_focus(s)) return;
#endif
  if (active == s->reported_active) return;
  s->reported_active = active;
  WindowEvent event;
  event.kind = WindowEventKind::focused;
  event.focused = active;
  report(s, event);
}

void on_scale(GObject*, GParamSpec*, gpointer data) {
  WindowState* s = state_of(data);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s->window.get()));
  if (scale == s->reported_scale) return;
  s->reported_scale = scale;
  WindowEvent event;
  event.kind = WindowEventKind::scale_factor_changed;
  event.scale_factor = scale;
  report(s, event);
}

// The page's window drag needs the press it starts from; a press that was let go is none.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  WindowState* s = state_of(data);
  if (event->type == GDK_BUTTON_PRESS)
    s->held_press = WindowState::Press{event->button, int(event->x_root), int(event->y_root), event->time};
  return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  WindowState* s = state_of(data);
  if (s->held_press && s->held_press->button == event->button) s->held_press.reset();
  return FALSE;
}

void report_load(WindowState* s, WebKitWebView* view, PageLoadEvent::Kind kind) {
  const char* uri = webkit_web_view_get_uri(view);
  PageLoadEvent event{uri ? uri : "", kind};
  s->backend->core().page_load(s->core, std::move(event));
}

// A load is reported as started once it commits (then with the address it shows), or when
// it ends without committing; a navigation the top-frame guard stopped, which never left
// the page, is not reported at all.
void on_load(WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
  WindowState* s = state_of(data);
  switch (load) {
    case WEBKIT_LOAD_STARTED:
      s->load_unreported = true;
      s->load_stopped_by_guard = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      if (std::exchange(s->load_unreported, false)) report_load(s, view, PageLoadEvent::Kind::started);
      break;
    case WEBKIT_LOAD_FINISHED:
      if (std::exchange(s->load_unreported, false)) {
        if (std::exchange(s->load_stopped_by_guard, false)) break;
        report_load(s, view, PageLoadEvent::Kind::started);
      }
      report_load(s, view, PageLoadEvent::Kind::finished);
      break;
    default:
      break;
  }
}

// The guard's stop leaves the page as it was: no error page in its place.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  if (!TopFrameGuard::stopped_by_guard(error)) return FALSE;
  state_of(data)->load_stopped_by_guard = true;
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WindowState* s = state_of(data);
  auto window = s->core.lock();
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool allowed = window && uri && s->backend->core().allows_navigation(window, uri);
  // The filters keep the top frame where it is; a sub-frame may still show what they
  // refused (the guard tells the two apart).
  if (!allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && window && uri &&
      s->top_frame_guard) {
    s->top_frame_guard->let_into_sub_frames(decision, uri);
    return TRUE;
  }
  // Pages never open windows of their own; the filter is still asked first.
  if (!allowed || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// window.open() comes here without a new-window policy decision: the filter is asked
// here too, and no window is made.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  WindowState* s = state_of(data);
  auto window = s->core.lock();
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only the filter's side effects matter: no window is made either way.
  if (window && uri) s->backend->core().allows_navigation(window, uri);
  return nullptr;
}

}  // namespace

void connect_window_signals(WindowState& s) {
  GObject* window = G_OBJECT(s.window.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &s);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &s);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &s);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), &s);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active), &s);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale), &s);
  s.reported_scale = gtk_widget_get_scale_factor(GTK_WIDGET(s.window.get()));
  g_signal_connect(s.view, "button-press-event", G_CALLBACK(on_button_press), &s);
  g_signal_connect(s.view, "button-release-event", G_CALLBACK(on_button_release), &s);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(on_load), &s);
  g_signal_connect(s.view, "load-failed", G_CALLBACK(on_load_failed), &s);
  g_signal_connect(s.view, "decide-policy", G_CALLBACK(on_decide_policy), &s);
  g_signal_connect(s.view, "create", G_CALLBACK(on_create), &s);
}

}  // namespace host::gtk
