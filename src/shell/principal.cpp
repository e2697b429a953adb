#include "principal.hpp"

#include "app_menu.hpp"
#include "call_window.hpp"
#include "fixed_scripts.hpp"
#include "hooks.hpp"
#include "instance_files.hpp"
#include "instance_list.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

void set_principal(const host::App& app, uint32_t index) {
  const bool changed = app.state<Clouds>().with([index](CloudList& list) {
    if (list.principal == index) return false;
    list.principal = index;
    return true;
  });
  if (changed) {
    save_principal(app, index);
    // The call window must move to the new principal's web data: it is made again once the
    // old one is reported gone.
    if (auto call = app.get_window(kCallLabel)) {
      process_values().recreate_call_window.store(true);
      host::ignore_failure(call->destroy());
    } else {
      ensure_call_window(app);
    }
    if (auto window = app.get_window(cloud_label(principal_index(app)))) {
      // Its page answers through set_signed_in, which switches the shortcuts.
      host::ignore_failure(window->eval(signed_in_check_js()));
    } else {
      app.state<TrayState>().signed_in.store(false);
      auto shortcuts = app.global_shortcuts();
      host::ignore_failure(shortcuts.unregister_shortcut(kCallTextShortcut));
      host::ignore_failure(shortcuts.unregister_shortcut(kCallVoiceShortcut));
    }
  }
  // Also when nothing changed: puts back the mark the click took off.
  rebuild_app_menu(app);
}

void forget_cloud(const host::App& app, uint32_t index) {
  if (index == 0) return;
  std::optional<uint32_t> principal;
  app.state<Clouds>().with([&](CloudList& list) {
    const size_t before = list.clouds.size();
    drop_cloud_index(list.clouds, index);
    if (list.clouds.size() == before) return;
    save_clouds(app, list.clouds);
    principal = list.principal;
  });
  if (!principal) return;
  if (auto window = app.get_window(cloud_label(index))) host::ignore_failure(window->destroy());
  if (*principal == index) {
    set_principal(app, 0);
  } else {
    rebuild_app_menu(app);
  }
}

}  // namespace talvo
