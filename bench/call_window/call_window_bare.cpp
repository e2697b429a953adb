// The floor for the call window: a bare GTK 3 + WebKitGTK 4.1 program with one hidden,
// transparent, undecorated 680 x 220 window showing the front's call page (served from the
// front's distribution directory), shown and hidden by a key grabbed on the root window the
// way the program's global shortcuts are (ctrl+alt+space here, so both can run at once).
// Prints "loaded" once the page finished loading.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

std::string root_dir;
GtkWidget* window = nullptr;
// Stays 0 until grab_key fills it, so on_x_event matches no key press before the grab is made.
int grabbed_keycode = 0;
// Control plus Mod1; on_x_event masks the event state with these two bits, so other modifiers held
// at the same time do not stop a match.
constexpr unsigned kModifiers = ControlMask | Mod1Mask;

// Answers every app: request by reading the file at root_dir plus the request path; any path
// containing ".." is served as /index.html instead. A read failure hands the GError to WebKit and
// frees it here.
void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.find("..") != std::string::npos) path = "/index.html";
  gchar* data = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents((root_dir + path).c_str(), &data, &size, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The type follows the path's suffix; a path with none of these suffixes is sent as
  // application/octet-stream.
  const char* type = "application/octet-stream";
  if (g_str_has_suffix(path.c_str(), ".html")) type = "text/html";
  if (g_str_has_suffix(path.c_str(), ".js")) type = "text/javascript";
  if (g_str_has_suffix(path.c_str(), ".css")) type = "text/css";
  if (g_str_has_suffix(path.c_str(), ".json")) type = "application/json";
  if (g_str_has_suffix(path.c_str(), ".woff2")) type = "font/woff2";
  // The stream takes over data with g_free as its destroy function, so data is not freed here; the
  // unref after finish drops only this function's reference.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), type);
  g_object_unref(stream);
}

// Prints on each finished load, and flushes so a reader on a pipe sees the line at once.
void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("loaded\n");
  std::fflush(stdout);
}

// Showing is followed by gtk_window_present to raise the window as well as map it.
void toggle() {
  if (gtk_widget_get_visible(window)) {
    gtk_widget_hide(window);
  } else {
    gtk_widget_show(window);
    gtk_window_present(GTK_WINDOW(window));
  }
}

// Installed for every window's events; only the grabbed key press is removed, and every other
// event goes on to GDK as usual.
GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type == KeyPress && static_cast<int>(event->xkey.keycode) == grabbed_keycode &&
      (event->xkey.state & kModifiers) == kModifiers) {
    toggle();
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

void grab_key() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const Window root = DefaultRootWindow(display);
  grabbed_keycode = XKeysymToKeycode(display, XK_space);
  // With and without the lock modifiers, as a global shortcut is grabbed.
  for (unsigned locks : {0u, static_cast<unsigned>(LockMask), static_cast<unsigned>(Mod2Mask),
                         static_cast<unsigned>(LockMask | Mod2Mask)})
    XGrabKey(display, grabbed_keycode, kModifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
  XSelectInput(display, root, KeyPressMask);
  gdk_window_add_filter(nullptr, on_x_event, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // gtk_init runs first because it removes the options it handles from argv, leaving only WWW_DIR
  // to count.
  if (argc != 2) {
    std::fprintf(stderr, "usage: call_window_bare WWW_DIR\n");
    return 2;
  }
  root_dir = argv[1];
  const std::string dir = std::string(g_get_user_data_dir()) + "/call-window-bare";
  const std::string cache = dir + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dir.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Appel");
  gtk_window_set_default_size(GTK_WINDOW(window), 680, 220);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  // The RGBA visual is used only if the screen offers one; otherwise the window keeps the default
  // visual and cannot be transparent.
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
    gtk_widget_set_visual(window, visual);
  // App-paintable stops GTK from filling the window's background, which would hide the transparent
  // page.
  gtk_widget_set_app_paintable(window, TRUE);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  // Hiding instead of destroying on close keeps the window for the next toggle.
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://talvo.localhost/index.html#call");
  grab_key();
  gtk_main();
  return 0;
}
