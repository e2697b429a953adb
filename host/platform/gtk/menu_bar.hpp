// A window's GtkMenuBar built from the host menu model, with the items' accelerators
// installed in the window's accelerator group. Items are shared nodes: several bars show
// one node, each with a widget of its own.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/detail/app_core.hpp"
#include "host/menu.hpp"

namespace host::gtk {

class MenuBar {
 public:
  using OnChosen = std::function<void(const std::shared_ptr<MenuNode>&)>;

  MenuBar(const Menu& model, GtkAccelGroup* accels, OnChosen on_chosen);
  ~MenuBar();  // destroys the bar's widgets (and so their accelerators)
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  GtkWidget* widget() const { return bar_; }
  // Brings the node's widgets in line with it (check mark, text, sensitivity).
  void item_changed(const MenuNode& node);
  // An item was activated (clicked or by its accelerator).
  void chosen(std::shared_ptr<MenuNode> node);

  struct Binding {
    MenuBar* bar;
    std::shared_ptr<MenuNode> node;
    GtkWidget* widget;
    gulong handler = 0;
  };

 private:
  GtkWidget* build_item(const MenuItem& item);
  void add_accelerator(GtkWidget* widget, const MenuNode& node);

  GtkWidget* bar_ = nullptr;
  GtkAccelGroup* accels_;
  OnChosen on_chosen_;
  std::vector<std::unique_ptr<Binding>> bindings_;
};

// Texts in the model mark mnemonics with '&' ("&&" is a plain '&'); GTK uses '_'.
std::string gtk_mnemonic(const std::string& text);

}  // namespace host::gtk
