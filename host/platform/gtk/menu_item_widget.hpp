// One item of the menu model as a GTK menu item, for the menu bars and the pop-up menus:
// its kind, its mnemonic text and, when it has one, its icon beside the text. UI thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "host/menu.hpp"

namespace host::gtk {

// A new, floating widget: a separator, a check item with its mark, or a plain item (also
// for predefined items and submenus, whose menu the caller adds). Its state, accelerator
// and signals are the caller's.
GtkWidget* new_menu_item_widget(const MenuItem& item);

// The item's text label, with or without an icon beside it (null for a separator).
GtkAccelLabel* menu_item_label(GtkWidget* widget);

// Shows a new text, mnemonic included.
void set_menu_item_text(GtkWidget* widget, const std::string& text);

}  // namespace host::gtk
