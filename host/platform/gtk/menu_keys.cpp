#include "menu_keys.hpp"

#include <gtk/gtk.h>

#include <deque>

namespace host::gtk {
namespace {

// Below GTK's idle reports (G_PRIORITY_DEFAULT_IDLE): every report pending when a key
// arrives, and the one it schedules in turn, runs first.
constexpr int kKeyPriority = G_PRIORITY_DEFAULT_IDLE + 10;

std::deque<GdkEvent*> waiting_keys;
guint key_source = 0;

bool is_key(const GdkEvent* event) {
  return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
}

bool menu_holds_grab() {
  return GTK_IS_MENU_SHELL(gtk_grab_get_current());
}

gboolean hand_over_next(gpointer) {
  GdkEvent* event = waiting_keys.front();
  waiting_keys.pop_front();
  gtk_main_do_event(event);
  gdk_event_free(event);
  if (!waiting_keys.empty()) return G_SOURCE_CONTINUE;
  key_source = 0;
  return G_SOURCE_REMOVE;
}

void handle_event(GdkEvent* event, gpointer) {
  // A key behind a waiting one waits too, even once the menu is closed: keys keep their order.
  if (is_key(event) && (!waiting_keys.empty() || menu_holds_grab())) {
    waiting_keys.push_back(gdk_event_copy(event));
    if (!key_source) key_source = g_idle_add_full(kKeyPriority, hand_over_next, nullptr, nullptr);
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

void hand_menu_keys_over_in_turn() {
  gdk_event_handler_set(handle_event, nullptr, nullptr);
}

}  // namespace host::gtk
