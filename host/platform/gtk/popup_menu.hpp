// A menu of the model shown as a GTK pop-up menu, for a tray's context menu and a page's
// pop-up over its window. UI thread only.
#pragma once

#include <functional>
#include <vector>

#include <gtk/gtk.h>

#include "glib_ptr.hpp"
#include "host/menu.hpp"

namespace host::gtk {

// The menu's widgets; a chosen item (submenus and separators are never chosen) is handed to
// on_choose as the model has it.
OwnedWidgetPtr build_popup_menu(const std::vector<MenuItem>& entries,
                                const std::function<void(const MenuItem&)>& on_choose);

// Shows it with its corner at x, y of `over`. The request came from no click GTK saw (a
// bus call, a page's command), so the menu takes its grab from a made-up press of the
// pointer. Keep the widget until the next menu: the chosen item runs after it closes.
void show_popup_menu(GtkWidget* menu, GdkWindow* over, int x, int y);

}  // namespace host::gtk
