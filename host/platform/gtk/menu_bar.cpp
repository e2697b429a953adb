/*
 * Builds a window's menu bar from the model by recursion. build_item makes each item's widget and
 * gives each submenu the window's accelerator group. For each leaf it adds the accelerator and a
 * Binding owned by the bar, holding a copy of the item, its widget and the activate handler. An
 * activation runs on_activate, which calls item_changed and then chosen. item_changed brings every
 * binding with the same kind and id up to date, and chosen hands a copy of the item to the
 * listener.
 */
#include "menu_bar.hpp"

#include "accelerator.hpp"
#include "menu_item_widget.hpp"

namespace host::gtk {
namespace {

void on_activate(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<MenuBar::Binding*>(data);
  // GTK has toggled a check item already; the core flips the mark and then every bar.
  binding->bar->item_changed(binding->item);
  binding->bar->chosen(binding->item);
}

}  // namespace

MenuBar::MenuBar(const Menu& model, GtkAccelGroup* accels, OnChosen on_chosen)
    : accels_(accels), on_chosen_(std::move(on_chosen)) {
  // The sink turns GTK's floating reference into the one bar_ owns.
  bar_ = OwnedWidgetPtr::adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new())));
  for (const auto& item : model.items) gtk_menu_shell_append(GTK_MENU_SHELL(bar_.get()), build_item(item));
  gtk_widget_show_all(bar_.get());
}

// bindings_ is destroyed before bar_, so the widgets outlive the Bindings: disconnecting first
// keeps a late signal from reaching a freed Binding.
MenuBar::~MenuBar() {
  for (auto& b : bindings_)
    if (b->handler) g_signal_handler_disconnect(b->widget, b->handler);
}

GtkWidget* MenuBar::build_item(const MenuItem& item) {
  GtkWidget* widget = new_menu_item_widget(item);
  // Separators and submenu headers get no Binding, so activating them never reaches the listener.
  if (item.kind == MenuKind::separator) return widget;
  if (item.kind == MenuKind::submenu) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accels_);
    for (const auto& child : item.children) gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(child));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
    gtk_widget_set_sensitive(widget, item.enabled);
    return widget;
  }
  gtk_widget_set_sensitive(widget, item.enabled);
  add_accelerator(widget, item);
  auto binding = std::make_unique<Binding>(Binding{this, item, widget});
  binding->handler = g_signal_connect(widget, "activate", G_CALLBACK(on_activate), binding.get());
  bindings_.push_back(std::move(binding));
  return widget;
}

void MenuBar::add_accelerator(GtkWidget* widget, const MenuItem& item) {
  if (!item.accelerator) return;
  auto acc = parse_accelerator(*item.accelerator);
  if (!acc) return;  // refused when the menu was installed (validate_menu)
  gtk_widget_add_accelerator(widget, "activate", accels_, acc->key, acc->mods, GTK_ACCEL_VISIBLE);
}

void MenuBar::chosen(const MenuItem& item) {
  // The listener may replace this very bar (and free this object and the item): keep copies.
  OnChosen on_chosen = on_chosen_;
  const MenuItem chosen = item;
  on_chosen(chosen);
}

void MenuBar::item_changed(const MenuItem& item) {
  // Only check and plain items have Bindings to bring in line.
  if (item.kind != MenuKind::check && item.kind != MenuKind::item) return;
  for (auto& b : bindings_) {
    // Several widgets may carry the same id, and each of them is updated.
    if (b->item.kind != item.kind || b->item.id != item.id) continue;
    if (b->item.text != item.text) {
      b->item.text = item.text;
      set_menu_item_text(b->widget, item.text);
    }
    if (item.kind != MenuKind::check) continue;
    b->item.checked = item.checked;
    // Setting the mark emits activate, which would run on_activate and choose the item again.
    g_signal_handler_block(b->widget, b->handler);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(b->widget), item.checked);
    g_signal_handler_unblock(b->widget, b->handler);
  }
}

}  // namespace host::gtk
