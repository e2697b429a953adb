// Menu accelerators as the menu model writes them ("Ctrl+Shift+I", "Alt+F4", "F5")
// turned into GTK key values and modifiers.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string_view>

namespace host::gtk {

struct Accelerator {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// Modifiers (Ctrl/Control, Shift, Alt/Option, Super/Cmd/Meta, CmdOrCtrl) then exactly one
// key, joined by '+', case-insensitive; nothing when a part is unknown.
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace host::gtk
