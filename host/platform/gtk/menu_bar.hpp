// A window's GtkMenuBar built from the host menu model, with the items' accelerators
// installed in the window's accelerator group. Each bar holds its own copy of the items;
// the core tells every bar when a mark changes.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "glib_ptr.hpp"
#include "host/menu.hpp"

namespace host::gtk {

class MenuBar {
 public:
  using OnChosen = std::function<void(const MenuItem&)>;

  MenuBar(const Menu& model, GtkAccelGroup* accels, OnChosen on_chosen);
  ~MenuBar();  // destroys the bar's widgets (and so their accelerators)
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  GtkWidget* widget() const { return bar_.get(); }
  // Brings the widgets of the items with this one's id in line with it (check mark).
  void item_changed(const MenuItem& item);
  // An item was activated (clicked or by its accelerator).
  void chosen(const MenuItem& item);

  struct Binding {
    MenuBar* bar;
    MenuItem item;  // a leaf: no children
    GtkWidget* widget;
    gulong handler = 0;
  };

 private:
  GtkWidget* build_item(const MenuItem& item);
  void add_accelerator(GtkWidget* widget, const MenuItem& item);

  OwnedWidgetPtr bar_;
  GtkAccelGroup* accels_;
  OnChosen on_chosen_;
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace host::gtk
