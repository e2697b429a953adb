// set_signed_in: the principal instance's page says whether a user is signed in; the call
// window's shortcuts exist only while one is.
#include "hooks.hpp"
#include "page_commands.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

void set_signed_in(host::Invoke& call, const host::App& app, const SetSignedInArgs& args) {
  const auto index = cloud_index_from_label(call.window().label());
  if (index && *index == principal_index(app)) {
    // The tray keeps the flag once it exists; the shortcuts do not wait for it.
    if (auto* tray = app.try_state<TrayState>()) tray->signed_in.store(args.signed_in);
    auto shortcuts = app.global_shortcuts();
    if (args.signed_in) {
      // Registering one that is already registered fails; that changes nothing.
      host::ignore_failure(shortcuts.register_shortcut(kCallTextShortcut));
      host::ignore_failure(shortcuts.register_shortcut(kCallVoiceShortcut));
    } else {
      host::ignore_failure(shortcuts.unregister_shortcut(kCallTextShortcut));
      host::ignore_failure(shortcuts.unregister_shortcut(kCallVoiceShortcut));
      if (auto call_window = app.get_window(kCallLabel)) host::ignore_failure(call_window->hide());
    }
  }
  call.resolve(nullptr);
}

}  // namespace talvo
