#include "hooks.hpp"
#include "instances.hpp"
#include "state_files.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

std::optional<std::string> read_if(const std::optional<std::filesystem::path>& path) {
  return path ? read_state_file(*path) : std::nullopt;
}

}  // namespace

// Runs once on the UI thread before any window exists; reads the state files and writes
// none. The menu bar, tray, call window, start-up links and the update check join here
// as they are built.
host::Result<void> setup_app(host::App& app) {
  // 1-3: the instance list, the next free index and the principal.
  auto list = load_cloud_list(read_if(clouds_file_path(app)), read_if(next_file_path(app)),
                              read_if(principal_file_path(app)));
  // 4: the last active instance starts as the principal.
  process_values().last_active.store(list.principal);
  // 5-6: the records every hook and command fetches.
  app.manage(std::make_shared<Clouds>(std::move(list)));
  app.manage(std::make_shared<DeepLinkState>());
  // 14: the principal instance's window; its outcome is not looked at.
  (void)principal_window(app);
  return {};
}

}  // namespace talvo
