// What a window's page may ask of its window beyond its size and place: where its client
// area is, its size with the frame, its states, its colours and where its web view sits.
#include <algorithm>
#include <cctype>
#include <string>

#include "glib_ptr.hpp"
#include "window_native.hpp"

namespace host::gtk {
namespace {

constexpr const char* kDestroyed = "the window is destroyed";

int scale_of(const WindowState& s) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(s.window.get()));
}

// The GdkWindow while the window is on the screen.
GdkWindow* mapped_gdk(const WindowState& s) {
  GtkWidget* widget = GTK_WIDGET(s.window.get());
  return gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
}

bool names_dark(std::string name) {
  for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name.find("dark") != std::string::npos;
}

}  // namespace

Result<PhysicalPosition> GtkNativeWindow::inner_position() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  const int scale = scale_of(*s_);
  int x = 0, y = 0;
  if (GdkWindow* gdk = mapped_gdk(*s_))
    gdk_window_get_origin(gdk, &x, &y);
  else
    gtk_window_get_position(s_->window.get(), &x, &y);
  return PhysicalPosition{x * scale, y * scale};
}

Result<PhysicalSize> GtkNativeWindow::outer_size() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  const int scale = scale_of(*s_);
  if (GdkWindow* gdk = mapped_gdk(*s_)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return PhysicalSize{uint32_t(frame.width * scale), uint32_t(frame.height * scale)};
  }
  // Not on the screen yet: no frame to add.
  int w = 0, h = 0;
  gtk_window_get_size(s_->window.get(), &w, &h);
  return PhysicalSize{uint32_t(w * scale), uint32_t(h * scale)};
}

Result<WindowStates> GtkNativeWindow::states() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  WindowStates states;
  states.maximized = gtk_window_is_maximized(s_->window.get());
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s_->window.get()))) {
    const GdkWindowState state = gdk_window_get_state(gdk);
    states.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    states.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
  }
  return states;
}

Result<Theme> GtkNativeWindow::theme() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(s_->window.get()));
  gboolean prefer_dark = FALSE;
  GCharPtr theme_name;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               theme_name.out(), nullptr);
  const std::string name = theme_name ? theme_name.get() : "";
  // A dark variant is asked for by the setting, or the theme is a dark one by name.
  return prefer_dark || names_dark(name) ? Theme::dark : Theme::light;
}

Result<PhysicalRect> GtkNativeWindow::webview_bounds() const {
  if (!s_->alive()) return error(ErrorKind::destroyed, kDestroyed);
  const int scale = scale_of(*s_);
  GtkWidget* view = GTK_WIDGET(s_->view);
  GtkAllocation area;
  gtk_widget_get_allocation(view, &area);
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(s_->window.get()), 0, 0, &x, &y)) x = y = 0;
  return PhysicalRect{
      {x * scale, y * scale},
      {uint32_t(std::max(area.width, 0) * scale), uint32_t(std::max(area.height, 0) * scale)}};
}

}  // namespace host::gtk
