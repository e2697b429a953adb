// auth_link_dialog: the sign-in script's questions and messages, as native dialogs. It waits
// for the user on the task runtime, never on the UI thread, so several can wait at once.
#include <utility>

#include "page_commands.hpp"

namespace talvo {

void auth_link_dialog(host::Invoke& call, const host::App& app, const AuthLinkDialogArgs& args) {
  host::MessageDialog dialog;
  dialog.title = "Lien de connexion";
  dialog.message = args.message;
  dialog.kind = host::DialogKind::info;
  if (args.ask) dialog.ok_cancel = std::make_pair("Continuer", "Annuler");
  app.spawn([call, app, dialog = std::move(dialog)] {
    auto confirmed = app.dialogs().show_blocking(dialog);
    call.resolve(confirmed.ok() && confirmed.value());
  });
}

}  // namespace talvo
