// Navigation links: a listed instance's window, or the principal's, moved to a route of the
// front.
#include "instance_list.hpp"
#include "link_routing.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

void navigate_cloud(const host::App& app, const std::string& cloud, const std::string& target) {
  const auto index =
      app.state<Clouds>().with([&](CloudList& list) { return find_cloud_by_host(list.clouds, cloud); });
  // A link never adds an instance by itself.
  if (!index) return;
  open_cloud_window(app, *index);
  auto window = app.get_window(cloud_label(*index));
  if (!window) return;
  auto& links = app.state<DeepLinkState>();
  links.pending_targets.deliver_or_keep(links.ready, *index, *window, target);
  show_and_focus(*window);
  process_values().last_active.store(*index);
}

void navigate_principal(const host::App& app, const std::string& target) {
  const uint32_t principal = principal_index(app);
  auto window = principal_window(app);
  if (!window) return;
  // The principal page has loaded once, but its window may have been closed since, or the
  // principal changed to an instance whose window was not open: then the route waits for
  // the new page.
  auto& links = app.state<DeepLinkState>();
  links.pending_targets.deliver_or_keep(links.ready, principal, *window, target);
  show_and_focus(*window);
}

}  // namespace talvo
