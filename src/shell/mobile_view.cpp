#include "mobile_view.hpp"

#include <algorithm>

#include "page_commands.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

std::optional<std::pair<double, double>> logical_inner_width(const host::Window& window) {
  auto scale = window.scale_factor();
  auto size = window.inner_size();
  if (!scale.ok() || !size.ok() || scale.value() <= 0) return std::nullopt;
  return std::pair{size.value().width / scale.value(), size.value().height / scale.value()};
}

namespace {

// Per axis: from the work area's origin to where a window of this size still ends inside.
double clamp_into(double value, double origin, double extent, double size) {
  return std::clamp(value, origin, std::max(origin, origin + extent - size));
}

}  // namespace

void toggle_mobile_view(const host::App& app, host::Window& window) {
  // One saved size for all windows; the size is asked for under its lock.
  const host::LogicalSize target =
      app.state<MobileView>().saved_size.with([&](std::pair<double, double>& saved) {
        auto size = logical_inner_width(window);
        if (size && size->first >= kPhoneWidthThreshold) {
          saved = *size;
          return kPhoneSize;
        }
        return host::LogicalSize{saved.first, saved.second};
      });

  auto monitor = window.current_monitor();
  if (!monitor.ok() || !monitor.value()) {
    host::ignore_failure(window.set_inner_size(target));
    show_and_focus(window);
    return;
  }
  const host::Monitor& m = *monitor.value();
  const double scale = m.scale_factor > 0 ? m.scale_factor : 1.0;
  const host::LogicalPosition origin{m.work_position.x / scale, m.work_position.y / scale};
  const host::LogicalSize work{m.work_size.width / scale, m.work_size.height / scale};
  const host::LogicalSize size{std::min(target.width, work.width), std::min(target.height, work.height)};
  host::ignore_failure(window.set_inner_size(size));
  if (auto position = window.outer_position(); position.ok()) {
    const host::LogicalPosition moved{
        clamp_into(position.value().x / scale, origin.x, work.width, size.width),
        clamp_into(position.value().y / scale, origin.y, work.height, size.height)};
    host::ignore_failure(window.set_outer_position(moved));
  }
  // The check item follows from the resize event this causes.
  show_and_focus(window);
}

void toggle_mobile_view_command(host::Invoke& call, const host::App& app, const NoArgs& /*args*/) {
  host::Window window = call.window();
  toggle_mobile_view(app, window);
  call.resolve(nullptr);
}

}  // namespace talvo
