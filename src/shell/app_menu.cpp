/*
 * Builds the menu bar from fixed French submenus plus the instances submenu and installs it whole.
 * The phone-format check item is recreated on each rebuild with the id taken from MobileView, and
 * its mark is copied from what the framework reports for that id just before.
 */
#include "app_menu.hpp"

#include "instances_menu.hpp"
#include "state.hpp"

namespace talvo {

host::MenuItem phone_format_item(bool checked) {
  // The id comes from a default-constructed MobileView. The item is enabled, and checked starts as
  // the caller gives it.
  return host::MenuItem::check(MobileView{}.item, "Format téléphone", true, checked);
}

host::Menu build_app_menu(const host::App& app, const host::MenuItem& phone_item) {
  using host::MenuItem;
  using host::Predefined;
  // The running app's product name feeds the quit and about labels; with kProductName this gives
  // "Quitter Talvo".
  const std::string& product = app.config().product_name;
  return host::Menu{{
      MenuItem::submenu("Fichier", {MenuItem::predefined(Predefined::quit, "Quitter " + product)}),
      MenuItem::submenu("Aller", {MenuItem::item("new-chat", "Nouveau chat", true, "Ctrl+N"),
                                  MenuItem::item("search", "Rechercher", true, "Ctrl+K"),
                                  MenuItem::item("tasks", "Tâches", true, "Ctrl+T")}),
      MenuItem::submenu(
          "Édition",
          {MenuItem::predefined(Predefined::undo, "Annuler"),
           MenuItem::predefined(Predefined::redo, "Rétablir"), MenuItem::separator(),
           MenuItem::predefined(Predefined::cut, "Couper"), MenuItem::predefined(Predefined::copy, "Copier"),
           MenuItem::predefined(Predefined::paste, "Coller"),
           MenuItem::predefined(Predefined::select_all, "Tout sélectionner"), MenuItem::separator(),
           MenuItem::item("copy-page-url", "Copier l\u2019URL de la page", true, "Ctrl+Shift+C")}),
      MenuItem::submenu(
          "Affichage",
          {MenuItem::item("refresh-page", "Actualiser la page", true, "Ctrl+R"), MenuItem::separator(),
           phone_item, MenuItem::separator(), MenuItem::predefined(Predefined::fullscreen, "Plein écran"),
           MenuItem::separator(), MenuItem::item("devtools", "Console développeur", true, "Ctrl+Shift+I")}),
      build_instances_menu(app),
      MenuItem::submenu("Aide", {MenuItem::item("about", "À propos de " + product)}),
  }};
}

void rebuild_app_menu(const host::App& app) {
  // A mutable copy of the handle, since querying the check mark and installing the menu are called
  // on a non-const App.
  host::App handle = app;
  // The mark as the framework holds it now, so the rebuilt bar keeps it.
  const bool checked = handle.menu_item_checked(app.state<MobileView>().item).value_or(false);
  // If installing fails, the previous bar stays in place.
  host::ignore_failure(handle.set_menu(build_app_menu(app, phone_format_item(checked))));
}

}  // namespace talvo
