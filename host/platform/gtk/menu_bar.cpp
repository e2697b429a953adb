#include "menu_bar.hpp"

#include "accelerator.hpp"

namespace host::gtk {
namespace {

void on_activate(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<MenuBar::Binding*>(data);
  // GTK has toggled a check item already; the host flips the node and then every bar.
  binding->bar->item_changed(*binding->node);
  binding->bar->chosen(binding->node);
}

}  // namespace

std::string gtk_mnemonic(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out.push_back('&');
        ++i;
      } else {
        out.push_back('_');
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

MenuBar::MenuBar(const Menu& model, GtkAccelGroup* accels, OnChosen on_chosen)
    : accels_(accels), on_chosen_(std::move(on_chosen)) {
  bar_ = gtk_menu_bar_new();
  g_object_ref_sink(bar_);
  for (const auto& item : model.items) {
    if (GtkWidget* w = build_item(item)) gtk_menu_shell_append(GTK_MENU_SHELL(bar_), w);
  }
  gtk_widget_show_all(bar_);
}

MenuBar::~MenuBar() {
  for (auto& b : bindings_)
    if (b->handler) g_signal_handler_disconnect(b->widget, b->handler);
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

GtkWidget* MenuBar::build_item(const MenuItem& item) {
  const auto& node = item.node();
  if (!node) return nullptr;
  GtkWidget* widget = nullptr;
  switch (node->kind) {
    case MenuKind::separator:
      return gtk_separator_menu_item_new();
    case MenuKind::submenu: {
      widget = gtk_menu_item_new_with_mnemonic(gtk_mnemonic(node->text).c_str());
      GtkWidget* menu = gtk_menu_new();
      gtk_menu_set_accel_group(GTK_MENU(menu), accels_);
      for (const auto& child : node->children)
        if (GtkWidget* w = build_item(child)) gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
      gtk_widget_set_sensitive(widget, node->enabled);
      return widget;
    }
    case MenuKind::check:
      widget = gtk_check_menu_item_new_with_mnemonic(gtk_mnemonic(node->text).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), node->checked.load());
      break;
    case MenuKind::item:
    case MenuKind::predefined:
      widget = gtk_menu_item_new_with_mnemonic(gtk_mnemonic(node->text).c_str());
      break;
  }
  gtk_widget_set_sensitive(widget, node->enabled);
  add_accelerator(widget, *node);
  auto binding = std::make_unique<Binding>(Binding{this, node, widget});
  binding->handler = g_signal_connect(widget, "activate", G_CALLBACK(on_activate), binding.get());
  bindings_.push_back(std::move(binding));
  return widget;
}

void MenuBar::add_accelerator(GtkWidget* widget, const MenuNode& node) {
  if (!node.accelerator) return;
  auto acc = parse_accelerator(*node.accelerator);
  if (!acc) return;  // refused when the item was made (GtkBackend::check_menu_node)
  gtk_widget_add_accelerator(widget, "activate", accels_, acc->key, acc->mods, GTK_ACCEL_VISIBLE);
}

void MenuBar::chosen(std::shared_ptr<MenuNode> node) {
  // The listener may replace this very bar (and free this object): keep copies.
  OnChosen on_chosen = on_chosen_;
  on_chosen(node);
}

void MenuBar::item_changed(const MenuNode& node) {
  for (auto& b : bindings_) {
    if (b->node.get() != &node) continue;
    g_signal_handler_block(b->widget, b->handler);
    if (node.kind == MenuKind::check)
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(b->widget), node.checked.load());
    gtk_widget_set_sensitive(b->widget, node.enabled);
    g_signal_handler_unblock(b->widget, b->handler);
  }
}

}  // namespace host::gtk
