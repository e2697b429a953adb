// The floor: a bare GTK 3 + WebKitGTK 4.1 program showing the same page from a custom
// scheme of its own, with a persistent data directory; prints "loaded" when it finished.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

// The page, compiled in from bench/startup/page/index.html.
namespace startup {
std::string_view page();
}

namespace {

// Answers every request on the "app" scheme with the same compiled-in page, whatever its path. The
// memory stream wraps the page's bytes without a destroy function, so those bytes must outlive the
// request; the local stream reference is dropped once the request has it.
void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(startup::page().data(), startup::page().size(), nullptr);
  webkit_uri_scheme_request_finish(request, stream, startup::page().size(), "text/html");
  g_object_unref(stream);
}

// Only the finished event prints; the flush makes the line reach a reader on a pipe at once, where
// stdout would otherwise stay buffered.
void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("loaded %s\n", webkit_web_view_get_uri(view));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // The data and cache directories sit under the user data directory, so they persist from one run
  // to the next.
  const std::string dir = std::string(g_get_user_data_dir()) + "/startup-bare";
  const std::string cache = dir + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dir.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Démarrage");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  // Closing the window ends gtk_main, after which main returns 0.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://talvo.localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
