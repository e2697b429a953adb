// The notification-area icon as a StatusNotifierItem on the session bus, its menu
// exported over com.canonical.dbusmenu. Lives on the UI thread (GLib's main context).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "host/detail/window_core.hpp"
#include "host/result.hpp"
#include "host/tray.hpp"

namespace host::gtk {

class SniTray {
 public:
  // Owns a bus name, exports the item and its menu, and registers with the
  // StatusNotifierWatcher now or whenever one appears (unless its settings say hidden). The
  // first live icon exports its menu over dbusmenu; later ones, each on a bus connection
  // of its own, show their menu themselves when the host asks (ContextMenu).
  static host::Result<std::unique_ptr<SniTray>> create(
      const std::shared_ptr<host::TrayCore>& tray, std::function<void(const host::MenuItem&)> on_menu_item,
      std::function<void(const host::TrayEvent&)> on_event);

  // An installed item changed (a check item's mark, an item's text): shown on the tray's
  // items with its id, if any.
  void menu_item_changed(const host::MenuItem& item);
  // The tray's spec already holds the new value; hosts are told (dbusmenu's layout, the
  // item's NewToolTip / NewIcon signals).
  host::Result<void> set_menu(const std::optional<host::Menu>& menu);
  host::Result<void> tooltip_changed();
  host::Result<void> icon_changed();
  host::Result<void> title_changed();
  // Whether a left click opens the menu (and where the menu is).
  host::Result<void> left_click_changed();
  // Hidden, the item leaves the bus (hosts drop it); shown, it is published again.
  host::Result<void> set_visible(bool visible);

  ~SniTray();
  SniTray(const SniTray&) = delete;
  SniTray& operator=(const SniTray&) = delete;

  struct State;

 private:
  explicit SniTray(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host::gtk
