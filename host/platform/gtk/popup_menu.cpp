/*
 * Builds a GTK menu tree from model items, recursing for submenus, and pops it up from a
 * synthesised button press. Each choosable item gets its own heap PopupAction holding copies of
 * the item and the callback. GLib frees it through free_popup_action when the handler is
 * disconnected along with the widget. build_popup_menu sinks the menu's floating reference, so the
 * returned pointer owns the whole tree.
 */
#include "popup_menu.hpp"

#include <string>

#include "accelerator.hpp"
#include "menu_item_widget.hpp"

namespace host::gtk {
namespace {

struct PopupAction {
  std::function<void(const MenuItem&)> on_choose;
  MenuItem item;
};

void on_popup_activate(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<PopupAction*>(data);
  action->on_choose(action->item);
}

void free_popup_action(gpointer data, GClosure*) {
  delete static_cast<PopupAction*>(data);
}

GtkWidget* build(const std::vector<MenuItem>& entries,
                 const std::function<void(const MenuItem&)>& on_choose) {
  GtkWidget* menu = gtk_menu_new();
  for (const MenuItem& item : entries) {
    GtkWidget* widget = new_menu_item_widget(item);
    // Separators get no sensitivity, accelerator or handler; they are only appended.
    if (item.kind != MenuKind::separator) {
      gtk_widget_set_sensitive(widget, item.enabled);
      if (item.accelerator) {
        GtkAccelLabel* text = menu_item_label(widget);
        // An accelerator that does not parse, or an item with no accel label, shows no key text
        // and stays choosable.
        if (auto accel = parse_accelerator(*item.accelerator); accel && text)
          gtk_accel_label_set_accel(text, accel->key, accel->mods);
      }
      if (item.kind == MenuKind::submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build(item.children, on_choose));
      } else {
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_popup_activate),
                              new PopupAction{on_choose, item}, free_popup_action, GConnectFlags(0));
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  return menu;
}

}  // namespace

OwnedWidgetPtr build_popup_menu(const std::vector<MenuItem>& entries,
                                const std::function<void(const MenuItem&)>& on_choose) {
  // gtk_menu_new gives a floating reference; ref_sink turns it into a real one for adopt to take
  // over.
  return OwnedWidgetPtr::adopt(GTK_WIDGET(g_object_ref_sink(build(entries, on_choose))));
}

void show_popup_menu(GtkWidget* menu, GdkWindow* over, int x, int y) {
  gtk_widget_show_all(menu);
  auto trigger = GdkEventPtr::adopt(gdk_event_new(GDK_BUTTON_PRESS));
  trigger->button.window = GDK_WINDOW(g_object_ref(over));  // the event's own, freed with it
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = GDK_BUTTON_SECONDARY;
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(over)))
    gdk_event_set_device(trigger.get(), gdk_seat_get_pointer(seat));
  // A 1x1 rectangle with both gravities north-west puts the menu's top-left corner exactly on x,
  // y.
  GdkRectangle at{x, y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu), over, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger.get());
}

}  // namespace host::gtk
