#include "hooks.hpp"
#include "instance_files.hpp"
#include "link_routing.hpp"
#include "state.hpp"
#include "update_check.hpp"
#include "windows.hpp"

namespace talvo {

// Runs once on the UI thread before any window exists; reads the state files and writes
// none. The menu bar, tray, call window and the update check join here as they are built.
host::Result<void> setup_app(host::App& app) {
  // The instance list, its next free index and its principal, from their files.
  auto list = read_cloud_list(app);
  // The last active instance starts as the principal.
  process_values().last_active.store(list.principal);
  // The records every hook and command fetches.
  app.manage(std::make_shared<Clouds>(std::move(list)));
  app.manage(std::make_shared<DeepLinkState>());
  // The principal instance's window; whether it opened is not looked at.
  principal_window(app);
  // The links the program was started with, then those that arrive later.
  if (auto started = app.deep_link().get_current(); started.ok() && started.value())
    route_startup_links(app, *started.value());
  // The listener lives in the facility the core owns: it holds the core weakly.
  app.deep_link().on_open_urls([core = std::weak_ptr(app.core())](const std::vector<std::string>& links) {
    if (auto live = core.lock()) handle_deep_link_urls(host::App(std::move(live)), links);
  });
  // Last: the first check of the run, in the background.
  maybe_check_for_update(app);
  return {};
}

}  // namespace talvo
