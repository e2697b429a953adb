// System-wide shortcuts as X11 key grabs on the root window (keybinder-3.0). Used on
// the UI thread only, after GTK is initialised; events arrive there too.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/result.hpp"
#include "host/shortcut.hpp"

namespace host::gtk {

class X11Shortcuts {
 public:
  // Nothing is registered until register_shortcut.
  explicit X11Shortcuts(std::function<void(const host::Shortcut&, host::ShortcutState)> on_event);
  ~X11Shortcuts();
  X11Shortcuts(const X11Shortcuts&) = delete;
  X11Shortcuts& operator=(const X11Shortcuts&) = delete;

  // Fails when the shortcut is already registered here, when another program holds
  // the key combination, or when the display is not an X11 one.
  host::Result<void> register_shortcut(const host::Shortcut& shortcut);
  // Fails when the shortcut is not registered here.
  host::Result<void> unregister_shortcut(const host::Shortcut& shortcut);

  struct Binding;

 private:
  void install_release_filter();

  // Shared with the events waiting in the main loop, which drop out once it is gone.
  std::shared_ptr<std::function<void(const host::Shortcut&, host::ShortcutState)>> handler_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  bool filter_installed_ = false;
};

}  // namespace host::gtk
