// The screen as GDK describes it, in physical pixels: monitors and the pointer.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "host/geometry.hpp"

namespace host::gtk {

Monitor describe_monitor(GdkMonitor* monitor);
// Every monitor of the default display, the primary one first.
std::vector<Monitor> all_monitors();
// Where the pointer is, or nothing when there is no pointer (no seat).
std::optional<PhysicalPosition> pointer_position();

}  // namespace host::gtk
