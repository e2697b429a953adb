/*
 * Registers global shortcuts as keybinder grabs on the X11 root window and reports each press and
 * release to one shared handler. keybinder calls on_press with the Binding as its data. Releases
 * arrive through a GDK filter on the root window, which scans bindings_ by keycode, since the
 * key-release path is handled here rather than by keybinder. Each Binding's down flag ties the two
 * paths together: it drops repeated presses and lets only a pressed key report a release. Both
 * paths post to the main loop through a weak handler, so events still queued after destruction are
 * dropped.
 */
#include "shortcuts_x11.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

#include "glib_ptr.hpp"
#include "main_loop.hpp"

namespace host::gtk {

using Handler = std::function<void(const host::Shortcut&, host::ShortcutState)>;

struct X11Shortcuts::Binding {
  host::Shortcut shortcut;
  std::string accelerator;  // keybinder's form: "<Shift><Control>space"
  // The keyval of the lowercase key name, matched against a released keycode through the keymap.
  guint keyval = 0;
  bool down = false;  // between the press and the release of the key
  std::weak_ptr<Handler> handler;
};

namespace {

// Events reach the handler from the main loop, not from inside keybinder's or GDK's
// event filters, so the handler may register and unregister freely.
void deliver(const std::weak_ptr<Handler>& handler, const host::Shortcut& shortcut,
             host::ShortcutState state) {
  // G_PRIORITY_HIGH_IDLE runs the delivery after default-priority sources such as input events,
  // but ahead of default idle work.
  post_to_main_loop(
      [handler, shortcut, state] {
        // The check on *h skips an empty std::function as well as a handler that is gone.
        if (auto h = handler.lock(); h && *h) (*h)(shortcut, state);
      },
      G_PRIORITY_HIGH_IDLE);
}

void on_press(const char* /*keystring*/, void* data) {
  auto* binding = static_cast<X11Shortcuts::Binding*>(data);
  // A held key repeats its press; the shortcut was pressed once.
  if (binding->down) return;
  binding->down = true;
  deliver(binding->handler, binding->shortcut, host::ShortcutState::pressed);
}

// Every keycode the keymap lists for the keyval is tried, since one keysym can sit on several
// keys.
bool keycode_is(guint keyval, guint keycode) {
  GFreePtr<GdkKeymapKey> keys;
  gint n = 0;
  bool found = false;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                        keys.out(), &n)) {
    for (gint i = 0; i < n; ++i) found = found || keys.get()[i].keycode == keycode;
  }
  return found;
}

std::optional<std::string> keybinder_key_name(const std::string& key) {
  std::string lowered = key;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  guint keyval = gdk_keyval_from_name(lowered.c_str());
  // Names that are not lowercase keysyms, such as F1 (f1 is unknown), are retried as given.
  if (keyval == GDK_KEY_VoidSymbol) keyval = gdk_keyval_from_name(key.c_str());
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0) return std::nullopt;
  // The name of the lowercase keyval is used, so the key A binds as a, and Shift comes only from
  // the modifiers.
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(keyval));
  if (!name) return std::nullopt;
  return std::string(name);
}

}  // namespace

struct ReleaseFilter {
  static GdkFilterReturn run(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    auto* x = static_cast<XEvent*>(xevent);
    if (x->type != KeyRelease) return GDK_FILTER_CONTINUE;
    auto* bindings = static_cast<std::vector<std::unique_ptr<X11Shortcuts::Binding>>*>(data);
    // The grab that the press started sends the key's release here, whatever
    // modifiers are still held by then.
    for (auto& binding : *bindings) {
      // The loop does not stop at a match: every pressed binding on this key ends, whatever its
      // modifiers.
      if (!binding->down || !keycode_is(binding->keyval, x->xkey.keycode)) continue;
      binding->down = false;
      deliver(binding->handler, binding->shortcut, host::ShortcutState::released);
    }
    // Always continue, so GDK still handles the release itself.
    return GDK_FILTER_CONTINUE;
  }
};

X11Shortcuts::X11Shortcuts(std::function<void(const host::Shortcut&, host::ShortcutState)> on_event)
    : handler_(std::make_shared<Handler>(std::move(on_event))) {}

X11Shortcuts::~X11Shortcuts() {
  // Each accelerator is ungrabbed before the Bindings that keybinder's callbacks point to are
  // freed.
  for (auto& binding : bindings_) keybinder_unbind_all(binding->accelerator.c_str());
  bindings_.clear();
  if (filter_installed_)
    gdk_window_remove_filter(gdk_get_default_root_window(), ReleaseFilter::run, &bindings_);
  handler_.reset();
}

void X11Shortcuts::install_release_filter() {
  if (filter_installed_) return;
  // The filter's data is the address of bindings_, which stays valid until the destructor removes
  // the filter.
  gdk_window_add_filter(gdk_get_default_root_window(), ReleaseFilter::run, &bindings_);
  filter_installed_ = true;
}

host::Result<void> X11Shortcuts::register_shortcut(const host::Shortcut& shortcut) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return host::error(host::ErrorKind::unavailable, "global shortcuts need an X11 display");
  // The flag is static, so keybinder_init runs once per process on the first registration, not
  // once per instance.
  static bool keybinder_ready = false;
  if (!keybinder_ready) {
    keybinder_init();
    keybinder_ready = true;
  }
  for (auto& binding : bindings_)
    if (binding->shortcut == shortcut)
      return host::error(host::ErrorKind::invalid_argument, shortcut.to_string() + " is already registered");

  auto key = keybinder_key_name(shortcut.key);
  if (!key) return host::error(host::ErrorKind::invalid_argument, "unknown key: " + shortcut.key);
  auto binding = std::make_unique<Binding>();
  binding->shortcut = shortcut;
  // Modifiers are always written in this order. Example: control+shift with key Space gives
  // <Shift><Control>space.
  if (shortcut.mods & host::modifiers::shift) binding->accelerator += "<Shift>";
  if (shortcut.mods & host::modifiers::control) binding->accelerator += "<Control>";
  if (shortcut.mods & host::modifiers::alt) binding->accelerator += "<Alt>";
  if (shortcut.mods & host::modifiers::super) binding->accelerator += "<Super>";
  binding->accelerator += *key;
  binding->keyval = gdk_keyval_from_name(key->c_str());
  binding->handler = handler_;

  // The filter is installed before the grab and stays in place even when the grab fails.
  install_release_filter();
  // keybinder answers FALSE when the X server refuses the grab (BadAccess: another
  // client holds the combination).
  if (!keybinder_bind_full(binding->accelerator.c_str(), on_press, binding.get(), nullptr)) {
    keybinder_unbind_all(binding->accelerator.c_str());
    return host::error(host::ErrorKind::unavailable, shortcut.to_string() + " is held by another program");
  }
  // Only a granted grab is kept. The unique_ptr keeps the Binding's address, which keybinder
  // holds, stable as the vector grows.
  bindings_.push_back(std::move(binding));
  return {};
}

host::Result<void> X11Shortcuts::unregister_shortcut(const host::Shortcut& shortcut) {
  auto found = std::find_if(bindings_.begin(), bindings_.end(),
                            [&](const std::unique_ptr<Binding>& b) { return b->shortcut == shortcut; });
  if (found == bindings_.end())
    return host::error(host::ErrorKind::not_found, shortcut.to_string() + " is not registered");
  // The grab is released before erase, because erase frees the Binding that on_press receives.
  keybinder_unbind_all((*found)->accelerator.c_str());
  bindings_.erase(found);
  return {};
}

}  // namespace host::gtk
