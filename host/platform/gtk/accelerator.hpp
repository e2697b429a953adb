// Menu accelerators as GTK key values and modifiers. The core judges the texts
// (host::parse_accelerator); this only maps the key it names to GDK's.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string_view>

namespace host::gtk {

struct Accelerator {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// The core's reading of the text, as GDK's key value and modifiers; nothing when the core
// refuses it.
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace host::gtk
