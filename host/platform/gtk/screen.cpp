/*
 * Converts GDK monitors and the pointer position into physical pixels by multiplying GDK's
 * application-pixel values by the monitor's integer scale factor.
 */
#include "screen.hpp"

namespace host::gtk {

Monitor describe_monitor(GdkMonitor* monitor) {
  Monitor m;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area, work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  if (const char* model = gdk_monitor_get_model(monitor)) m.name = model;
  // Example: a monitor at 1920,0 sized 1280x720 with scale 2 becomes position 3840,0 and size
  // 2560x1440.
  m.position = {area.x * scale, area.y * scale};
  m.size = {uint32_t(area.width * scale), uint32_t(area.height * scale)};
  m.work_position = {work.x * scale, work.y * scale};
  m.work_size = {uint32_t(work.width * scale), uint32_t(work.height * scale)};
  m.scale_factor = scale;
  return m;
}

std::vector<Monitor> all_monitors() {
  std::vector<Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  // X servers without RandR name no primary monitor: the first one stands for it.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary) monitors.push_back(describe_monitor(primary));
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    // The primary was already placed first, so it is skipped here; every other monitor follows in
    // GDK's order.
    if (monitor && monitor != primary) monitors.push_back(describe_monitor(monitor));
  }
  return monitors;
}

std::optional<PhysicalPosition> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  // The screen out-parameter is not wanted, so nullptr is passed.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // GDK gives application pixels; the monitor under the pointer knows its scale.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  // A point on no monitor keeps scale 1, so its coordinates pass through unchanged.
  const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return PhysicalPosition{x * scale, y * scale};
}

}  // namespace host::gtk
