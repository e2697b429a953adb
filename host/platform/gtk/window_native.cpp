/*
 * Builds and drives one GTK window holding a web view, as the core's NativeWindow sees it.
 * build_window puts a vertical box in the toplevel, with a WebKit view at its end and, when
 * install_menu_bar adds one, a menu bar on top; the view shares a per-window user content manager
 * with the page bridge and a top-frame guard. GtkNativeWindow wraps a shared WindowState, and each
 * of its methods here returns a destroyed error once alive() is false, then calls GTK or WebKit
 * directly. Sizes pass between window units and physical pixels through the widget's integer scale
 * factor, with the menu bar's natural height added or taken off so callers deal in the view's
 * size. present_window takes its time stamp from the activation token when there is one, and
 * leaves focusing a not-yet-mapped window to the map-event handler.
 */
#include "window_native.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backend_gtk.hpp"
#include "glib_ptr.hpp"
#include "page_bridge.hpp"
#include "popup_menu.hpp"
#include "screen.hpp"
#include "top_frame_guard.hpp"

namespace host::gtk {
namespace {

constexpr const char* kDestroyed = "the window is destroyed";

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int logical(double v) {
  return static_cast<int>(std::lround(v));
}

// "..._TIME<digits>" in an X11 startup-notification id carries the user's time stamp.
std::optional<guint32> token_time(const std::string& token) {
  // rfind uses the last "_TIME" in the token, so "x_TIME12345" yields 12345.
  const auto at = token.rfind("_TIME");
  if (at == std::string::npos) return std::nullopt;
  const char* digits = token.c_str() + at + 5;
  char* end = nullptr;
  const unsigned long long t = std::strtoull(digits, &end, 10);
  // No digits at all, or anything after them (as in "_TIME12x"), means there is no usable time
  // stamp.
  if (end == digits || *end != '\0') return std::nullopt;
  // The cast to guint32 keeps only the low 32 bits of a larger number.
  return static_cast<guint32>(t);
}

// Where the top-frame guards' rule lists are compiled: the program's own cache.
std::string rule_store_dir(const WindowState& s) {
  const auto& identifier = s.backend->core().context().config.identifier;
  // An empty configured identifier falls back to the program name, so the path is <user
  // cache>/<name>/top-frame-rules.
  const std::string name = !identifier.empty() ? identifier : std::string(g_get_prgname());
  auto dir =
      GCharPtr::adopt(g_build_filename(g_get_user_cache_dir(), name.c_str(), "top-frame-rules", nullptr));
  // The path is copied into the returned string before GCharPtr frees the glib buffer.
  return dir.get();
}

}  // namespace

GObjectPtr<GdkPixbuf> pixbuf_from_icon(const Icon& icon) {
  // An icon that fails is_whole() gives an empty pointer, which set_icon turns into an
  // invalid_argument error.
  if (!icon.is_whole()) return {};
  auto bytes = GBytesPtr::adopt(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // The pixels are 8-bit RGBA with alpha and rows width*4 bytes apart: a 16×16 icon needs 1024
  // bytes. The pixbuf holds its own reference on the GBytes, so dropping `bytes` on return is
  // fine.
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width), int(icon.height), int(icon.width * 4)));
}

void build_window(WindowState& s, const WindowSpec& spec, WebKitWebContext* context,
                  const std::vector<std::string>& page_scripts) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // s.window takes a reference of its own (ref, not adopt), because GTK owns toplevel windows
  // itself.
  s.window = GObjectPtr<GtkWindow>::ref(GTK_WINDOW(window));
  gtk_window_set_title(s.window.get(), spec.title.c_str());
  gtk_window_set_resizable(s.window.get(), spec.resizable);
  // install_menu_bar reads this later; a window built without a bar never gets one, even from
  // set_menu.
  s.takes_menu_bar = spec.menu_bar;
  gtk_window_set_decorated(s.window.get(), spec.decorations);
  gtk_window_set_keep_above(s.window.get(), spec.always_on_top);
  gtk_window_set_skip_taskbar_hint(s.window.get(), spec.skip_taskbar);
  if (spec.centered) gtk_window_set_position(s.window.get(), GTK_WIN_POS_CENTER);
  gtk_window_set_focus_on_map(s.window.get(), spec.focused);

  // The accelerator group is handed to the menu bar, so its shortcuts work anywhere in the window.
  s.accels = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(s.window.get(), s.accels.get());

  s.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), s.box);

  // The page bridge and the top-frame guard both attach to this manager; on_destroy resets the
  // guard before the manager.
  s.content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  install_page_bridge(s.content.get(), &s, page_scripts);
  static unsigned guards = 0;  // UI thread only
  // The counter gives each guard a distinct name: "top-frame-1", "top-frame-2" and so on.
  s.top_frame_guard = std::make_shared<TopFrameGuard>(
      s.content.get(), "top-frame-" + std::to_string(++guards), rule_store_dir(s));

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // WebKit's inspector, which open_devtools shows, needs developer extras turned on.
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
  // The context comes from the caller, so windows given the same context share its storage and web
  // processes.
  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        s.content.get(), "settings", settings.get(), nullptr));
  // Packing at the end with expand and fill gives the view all the height the menu bar leaves.
  gtk_box_pack_end(GTK_BOX(s.box), GTK_WIDGET(s.view), TRUE, TRUE, 0);

  // The RGBA visual is used only when the screen offers one. The window becomes app-paintable and
  // the view's background fully clear, so what lies beneath shows through.
  if (spec.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
      gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(s.view, &clear);
  }
  // Only the box is shown; the toplevel stays hidden until present_window.
  gtk_widget_show_all(s.box);
}

// For example, a view of 800.4×600.6 under a 30-pixel bar asks for 800×631.
void size_for_view(WindowState& s, LogicalSize view, bool at_creation) {
  const int width = logical(view.width);
  const int height = logical(view.height) + menu_bar_height(s);
  // A window that cannot be resized takes its size from its request.
  if (!gtk_window_get_resizable(s.window.get()))
    gtk_widget_set_size_request(GTK_WIDGET(s.window.get()), width, height);
  // The default size only counts before the window is first shown, so later changes need a real
  // resize.
  if (at_creation)
    gtk_window_set_default_size(s.window.get(), width, height);
  else
    gtk_window_resize(s.window.get(), width, height);
}

int menu_bar_height(const WindowState& s) {
  if (!s.menu_bar) return 0;
  // What the window's box gives the bar: its natural height, whatever the window's width.
  int natural = 0;
  // Passing nullptr skips the minimum height; only the natural one is read.
  gtk_widget_get_preferred_height(s.menu_bar->widget(), nullptr, &natural);
  return natural;
}

// For example, an 800×630 window with a 30-pixel bar at scale 2 gives 1600×1200. The height is
// clamped at 0 when the bar is taller than the window.
PhysicalSize view_size(const WindowState& s) {
  int w = 0, h = 0;
  gtk_window_get_size(s.window.get(), &w, &h);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s.window.get()));
  h = std::max(h - menu_bar_height(s), 0);
  return PhysicalSize{uint32_t(w * scale), uint32_t(h * scale)};
}

void install_menu_bar(WindowState& s, const std::optional<Menu>& model) {
  // Any earlier bar is dropped first, so calling this with no model or for a window without a bar
  // leaves none.
  s.menu_bar.reset();
  if (!model || !s.takes_menu_bar) return;
  // The callback keeps a raw pointer; the bar is owned by `s`, and on_destroy resets it.
  WindowState* state = &s;
  s.menu_bar = std::make_unique<MenuBar>(*model, s.accels.get(), [state](const MenuItem& item) {
    state->backend->menu_item_chosen(*state, item);
  });
  gtk_box_pack_start(GTK_BOX(s.box), s.menu_bar->widget(), FALSE, FALSE, 0);
  // Moving the bar to index 0 keeps it above the view in the box.
  gtk_box_reorder_child(GTK_BOX(s.box), s.menu_bar->widget(), 0);
}

void present_window(WindowState& s) {
  guint32 time = s.backend->user_time();
  // The token is taken, so it serves one presentation only; its time stamp, when it has one, wins
  // over the backend's user time.
  if (auto token = s.backend->core().take_activation_token()) {
    if (auto t = token_time(*token)) time = *t;
    gtk_window_set_startup_id(s.window.get(), token->c_str());
  }
  // This has to be read before presenting, because presenting maps the window.
  const bool mapped = gtk_widget_get_mapped(GTK_WIDGET(s.window.get()));
  gtk_window_present_with_time(s.window.get(), time);
  // A window being mapped now gets the focus once it is on the screen (see map-event).
  if (!mapped) s.focus_when_mapped = time;
}

GtkNativeWindow::~GtkNativeWindow() {
  if (!s_->alive()) return;
  // The captured shared_ptr keeps the state alive until a posted close runs, and the closure
  // checks alive() again because the window may be destroyed by then.
  auto state = s_;
  auto close = [state] {
    if (state->alive()) gtk_widget_destroy(GTK_WIDGET(state->window.get()));
  };
  if (state->backend->on_ui_thread())
    close();
  else
    state->backend->post(close);
}

Result<void> GtkNativeWindow::show() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  present_window(*s_);
  return {};
}

Result<void> GtkNativeWindow::hide() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  gtk_widget_hide(GTK_WIDGET(s_->window.get()));
  return {};
}

Result<void> GtkNativeWindow::set_focus() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  present_window(*s_);
  return {};
}

Result<void> GtkNativeWindow::destroy() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  gtk_widget_destroy(GTK_WIDGET(s_->window.get()));  // reported from the "destroy" signal
  return {};
}

Result<void> GtkNativeWindow::set_title(const std::string& title) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  gtk_window_set_title(s_->window.get(), title.c_str());
  return {};
}

Result<void> GtkNativeWindow::eval(const std::string& script) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  // With no cancellable and no callback, the script's result and any error are dropped.
  webkit_web_view_evaluate_javascript(s_->view, script.data(), gssize(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return {};
}

Result<void> GtkNativeWindow::set_inner_size(LogicalSize size) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  // Sizes are checked before rounding, so 0.5 is refused even though it would round to 1.
  if (size.width < 1 || size.height < 1)
    return error(ErrorKind::invalid_argument, "a window size must be positive");
  size_for_view(*s_, size, false);
  return {};
}

Result<void> GtkNativeWindow::set_outer_position(LogicalPosition position) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  gtk_window_move(s_->window.get(), logical(position.x), logical(position.y));
  return {};
}

Result<void> GtkNativeWindow::set_icon(const Icon& icon) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  auto pixbuf = pixbuf_from_icon(icon);
  if (!pixbuf) return error(ErrorKind::invalid_argument, "the icon's pixels do not match its size");
  gtk_window_set_icon(s_->window.get(), pixbuf.get());
  return {};
}

Result<void> GtkNativeWindow::open_devtools() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  webkit_web_inspector_show(webkit_web_view_get_inspector(s_->view));
  return {};
}

Result<std::string> GtkNativeWindow::title() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  const char* t = gtk_window_get_title(s_->window.get());
  return std::string(t ? t : "");
}

Result<bool> GtkNativeWindow::is_visible() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  return bool(gtk_widget_get_visible(GTK_WIDGET(s_->window.get())));
}

Result<bool> GtkNativeWindow::is_focused() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  return bool(gtk_window_is_active(s_->window.get()));
}

Result<PhysicalSize> GtkNativeWindow::inner_size() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  return view_size(*s_);
}

Result<double> GtkNativeWindow::scale_factor() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  return double(gtk_widget_get_scale_factor(GTK_WIDGET(s_->window.get())));
}

Result<PhysicalPosition> GtkNativeWindow::outer_position() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  // Positions are in window units here and are multiplied by the integer scale factor.
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(s_->window.get()));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s_->window.get()));
  // Once mapped, the frame extents include the decorations; before that, only GTK's idea of the
  // position is available.
  if (gdk && gtk_widget_get_mapped(GTK_WIDGET(s_->window.get()))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return PhysicalPosition{frame.x * scale, frame.y * scale};
  }
  int x = 0, y = 0;
  gtk_window_get_position(s_->window.get(), &x, &y);
  return PhysicalPosition{x * scale, y * scale};
}

Result<std::optional<Monitor>> GtkNativeWindow::current_monitor() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(s_->window.get()));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s_->window.get()));
  GdkMonitor* monitor = nullptr;
  // Without a GdkWindow yet, the monitor under the window's intended position is used.
  if (gdk) {
    monitor = gdk_display_get_monitor_at_window(display, gdk);
  } else {
    int x = 0, y = 0;
    gtk_window_get_position(s_->window.get(), &x, &y);
    monitor = gdk_display_get_monitor_at_point(display, x, y);
  }
  // No monitor found is an empty result, not an error.
  if (!monitor) return std::optional<Monitor>();
  return std::optional<Monitor>(describe_monitor(monitor));
}

Result<std::string> GtkNativeWindow::url() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  const char* uri = webkit_web_view_get_uri(s_->view);
  return std::string(uri ? uri : "");
}

Result<void> GtkNativeWindow::start_dragging() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  // Without a held button the move would wait for a release that belongs to no drag.
  if (!s_->held_press) return error(ErrorKind::unavailable, "no mouse button is held on the window");
  const auto press = *s_->held_press;
  // The drag owns the pointer from here; its release never reaches the web view.
  s_->held_press.reset();
  // The press holds the root coordinates and time that on_button_press stored.
  gtk_window_begin_move_drag(s_->window.get(), int(press.button), press.root_x, press.root_y, press.time);
  return {};
}

Result<void> GtkNativeWindow::popup_menu(const Menu& menu, std::optional<LogicalPosition> at) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  GdkWindow* over = gtk_widget_get_window(GTK_WIDGET(s_->window.get()));
  if (!over) return error(ErrorKind::unavailable, "the window is not shown");
  // The point is the page's, in the web view; the menu is placed over the toplevel.
  int x = 0;
  int y = 0;
  if (at) {
    // The translated point is in toplevel coordinates, which is what the menu is placed against.
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(s_->view), GTK_WIDGET(s_->window.get()), int(at->x),
                                          int(at->y), &x, &y))
      return error(ErrorKind::unavailable, "the web view is not shown");
  } else if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(over))) {
    gdk_window_get_device_position(over, gdk_seat_get_pointer(seat), &x, &y, nullptr);
  }
  // The item callback locks this weak reference and does nothing once the window's state is gone.
  std::weak_ptr<WindowState> weak = s_;
  s_->popup.reset();
  s_->popup = build_popup_menu(menu.items, [weak](const MenuItem& item) {
    if (auto state = weak.lock()) state->backend->menu_item_chosen(*state, item);
  });
  show_popup_menu(s_->popup.get(), over, x, y);
  return {};
}

Result<void> GtkNativeWindow::set_menu(const std::optional<Menu>& bar) {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  // own_menu records whether the window has its own bar; with none given, the backend's menu is
  // used instead.
  s_->own_menu = bar.has_value();
  // A window made without a bar has none to give back either (the core refuses it one).
  install_menu_bar(*s_, bar ? bar : s_->backend->menu());
  return {};
}

Result<void> GtkNativeWindow::toggle_maximize() {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  if (gtk_window_is_maximized(s_->window.get()))
    gtk_window_unmaximize(s_->window.get());
  else
    gtk_window_maximize(s_->window.get());
  return {};
}

}  // namespace host::gtk
