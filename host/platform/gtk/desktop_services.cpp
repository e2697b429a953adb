/*
 * Creates tray icons and global shortcuts for GtkBackend, routing their menu choices, tray events
 * and shortcut presses back through backend.core(). Each GtkTray adds itself to
 * DesktopServices::trays while it lives, so menu item changes reach every tray. The services
 * detach the trays still alive when they go, so a tray destroyed later does not touch freed
 * services. The shortcut watcher is made on the first registration only.
 */
#include "desktop_services.hpp"

#include <algorithm>

#include "backend_gtk.hpp"
#include "shortcuts_x11.hpp"
#include "tray_sni.hpp"

namespace host::gtk {

// The core's handle on one tray icon.
class GtkTray final : public NativeTray {
 public:
  GtkTray(DesktopServices& services, std::unique_ptr<SniTray> tray)
      : services_(&services), tray_(std::move(tray)) {
    services_->trays.push_back(this);
  }
  ~GtkTray() override {
    // Detached trays have no list to leave.
    if (services_) std::erase(services_->trays, this);
  }
  void detach() { services_ = nullptr; }
  SniTray& tray() { return *tray_; }

  Result<void> set_menu(const std::optional<Menu>& menu) override { return tray_->set_menu(menu); }
  // The value passed is not used here; the tray is only told that it changed.
  Result<void> set_tooltip(const std::string& /*tooltip*/) override { return tray_->tooltip_changed(); }
  Result<void> set_icon(const Icon& /*icon*/) override { return tray_->icon_changed(); }
  Result<void> set_title(const std::string& /*title*/) override { return tray_->title_changed(); }
  Result<void> set_visible(bool visible) override { return tray_->set_visible(visible); }
  Result<void> set_menu_on_left_click(bool /*on_left_click*/) override { return tray_->left_click_changed(); }

 private:
  DesktopServices* services_;
  std::unique_ptr<SniTray> tray_;
};

DesktopServices::DesktopServices() = default;

DesktopServices::~DesktopServices() {
  for (GtkTray* t : trays) t->detach();
}

Result<std::unique_ptr<NativeTray>> DesktopServices::create_tray(GtkBackend& backend,
                                                                 const std::shared_ptr<TrayCore>& tray) {
  // The event callback holds only a weak reference, so it does not keep the TrayCore alive.
  std::weak_ptr<TrayCore> weak = tray;
  GtkBackend* b = &backend;
  auto made = SniTray::create(
      tray, [b](const MenuItem& item) { b->core().menu_item(item); },
      [b, weak](const TrayEvent& event) { b->core().tray_event(weak, event); });
  if (!made) return made.error();
  return std::unique_ptr<NativeTray>(std::make_unique<GtkTray>(*this, std::move(made.value())));
}

Result<void> DesktopServices::register_shortcut(GtkBackend& backend, const Shortcut& shortcut) {
  // Made lazily: until a shortcut is first registered there is no watcher.
  if (!shortcuts) {
    GtkBackend* b = &backend;
    shortcuts = std::make_unique<X11Shortcuts>(
        [b](const Shortcut& s, ShortcutState state) { b->core().shortcut(s, state); });
  }
  return shortcuts->register_shortcut(shortcut);
}

Result<void> DesktopServices::unregister_shortcut(const Shortcut& shortcut) {
  // Nothing was ever registered, so no shortcut can be unregistered.
  if (!shortcuts)
    return error(ErrorKind::not_found, "the shortcut " + shortcut.to_string() + " is not registered");
  return shortcuts->unregister_shortcut(shortcut);
}

void DesktopServices::menu_item_changed(const MenuItem& item) {
  for (GtkTray* t : trays) t->tray().menu_item_changed(item);
}

}  // namespace host::gtk
