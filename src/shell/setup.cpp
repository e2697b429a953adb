#include <memory>

#include "app_menu.hpp"
#include "call_window.hpp"
#include "embedded_icons.hpp"
#include "hooks.hpp"
#include "instance_files.hpp"
#include "link_routing.hpp"
#include "state.hpp"
#include "state_files.hpp"
#include "tray_menu.hpp"
#include "update_check.hpp"
#include "windows.hpp"

namespace talvo {

// Runs once on the UI thread before any window exists; reads the state files and writes
// none (it only clears away what killed writes left). A menu bar or tray that cannot be
// made ends start-up, except a tray with no notification area to reach, which is left out.
host::Result<void> setup_app(host::App& app) {
  // What a write killed halfway left beside the state files; no write is under way yet.
  remove_stale_temporaries(app);
  // The instance list, its next free index and its principal, from their files.
  auto list = read_cloud_list(app);
  // The last active instance starts as the principal.
  process_values().last_active.store(list.principal);
  // The records every hook and command fetches.
  app.manage(std::make_shared<Clouds>(std::move(list)));
  app.manage(std::make_shared<DeepLinkState>());
  // The menu bar, its "Format téléphone" unchecked, on every window present or future.
  HOST_TRY(app.set_menu(build_app_menu(app, phone_format_item(false))));
  app.manage(std::make_shared<MobileView>());
  HOST_TRY(setup_tray(app, embedded_icons::tray_icon()));
  // The principal instance's window, then the call window; neither outcome is looked at.
  principal_window(app);
  ensure_call_window(app);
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
