#include "menu_item_widget.hpp"

#include <algorithm>

#include "glib_ptr.hpp"
#include "host/detail/mnemonic_label.hpp"
#include "window_native.hpp"

namespace host::gtk {
namespace {

// The icon at the menus' icon size: a page's image may be of any size.
GtkWidget* icon_image(const Icon& icon) {
  auto pixbuf = pixbuf_from_icon(icon);
  if (!pixbuf) return nullptr;
  int side = 16;
  int unused = 0;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &side, &unused);
  if (int(icon.width) > side || int(icon.height) > side) {
    const double scale = double(side) / double(std::max(icon.width, icon.height));
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(pixbuf.get(), std::max(1, int(icon.width * scale)),
                                std::max(1, int(icon.height * scale)), GDK_INTERP_BILINEAR));
  }
  return gtk_image_new_from_pixbuf(pixbuf.get());
}

}  // namespace

GtkWidget* new_menu_item_widget(const MenuItem& item) {
  if (item.kind == MenuKind::separator) return gtk_separator_menu_item_new();
  const std::string label = mnemonic_label(item.text);
  GtkWidget* image = item.icon ? icon_image(*item.icon) : nullptr;
  if (!image) {
    if (item.kind != MenuKind::check) return gtk_menu_item_new_with_mnemonic(label.c_str());
    GtkWidget* widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
    return widget;
  }
  // GTK 3's menu items hold one child: the icon and the text go in a box, the text as the
  // accelerator label GTK would have made (assistive technologies read the item's name from
  // it, and its mnemonic activates the item).
  GtkWidget* widget = item.kind == MenuKind::check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  if (item.kind == MenuKind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* text = gtk_accel_label_new("");
  gtk_label_set_text_with_mnemonic(GTK_LABEL(text), label.c_str());
  gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(text), widget);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget), box);
  return widget;
}

GtkAccelLabel* menu_item_label(GtkWidget* widget) {
  GtkWidget* child = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  if (child && GTK_IS_BOX(child)) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
    GtkWidget* text = nullptr;
    for (GList* p = parts; p && !text; p = p->next)
      if (GTK_IS_ACCEL_LABEL(p->data)) text = GTK_WIDGET(p->data);
    g_list_free(parts);
    child = text;
  }
  return child && GTK_IS_ACCEL_LABEL(child) ? GTK_ACCEL_LABEL(child) : nullptr;
}

void set_menu_item_text(GtkWidget* widget, const std::string& text) {
  if (GtkAccelLabel* label = menu_item_label(widget))
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), mnemonic_label(text).c_str());
}

}  // namespace host::gtk
