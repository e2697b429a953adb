// The desktop services beside the windows: the notification-area icon (tray_sni) and the
// global shortcuts (shortcuts_x11), each written in its own files.
#pragma once

#include <memory>
#include <vector>

#include "host/backend.hpp"
#include "host/detail/window_core.hpp"

namespace host::gtk {

class GtkBackend;
class SniTray;
class X11Shortcuts;
class GtkTray;

struct DesktopServices {
  DesktopServices();
  ~DesktopServices();

  Result<std::unique_ptr<NativeTray>> create_tray(GtkBackend& backend, const std::shared_ptr<TrayCore>& tray);
  Result<void> register_shortcut(GtkBackend& backend, const Shortcut& shortcut);
  Result<void> unregister_shortcut(const Shortcut& shortcut);
  void menu_item_changed(const MenuItem& item);

  // The trays alive now (each removes itself when it goes).
  std::vector<GtkTray*> trays;
  std::unique_ptr<X11Shortcuts> shortcuts;
};

}  // namespace host::gtk
