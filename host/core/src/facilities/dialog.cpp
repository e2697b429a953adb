#include <future>

#include "builtin.hpp"
#include "host/detail/app_core.hpp"

namespace host {

std::vector<FacilityCommand> DialogFacility::commands() {
  return names_only({"host:dialog.message", "host:dialog.ask", "host:dialog.confirm", "host:dialog.open",
                     "host:dialog.save"});
}

std::unique_ptr<Facility> dialog_facility() {
  return std::make_unique<DialogFacility>();
}

void Dialogs::show(MessageDialog dialog, std::function<void(bool)> on_answer) {
  if (!app_->find_facility(facility_names::dialog)) {
    if (on_answer) on_answer(false);
    return;
  }
  auto app = app_;
  // Shown from the event loop: the caller returns before the dialog opens.
  app->backend->post([app, dialog = std::move(dialog), on_answer = std::move(on_answer)]() mutable {
    app->backend->show_dialog(dialog, [on_answer = std::move(on_answer)](bool first) {
      if (on_answer) on_answer(first);
    });
  });
}

Result<bool> Dialogs::show_blocking(MessageDialog dialog) {
  if (!app_->find_facility(facility_names::dialog))
    return error(ErrorKind::not_found, "the dialog facility is not registered");
  if (app_->on_ui_thread())
    return error(ErrorKind::not_allowed, "a blocking dialog cannot be shown from the UI thread");
  auto answer = app_->wait_for_answer();
  auto future = answer->promise.get_future();
  show(std::move(dialog), [answer](bool first) { answer->give(first); });
  // Counted only once the dialog is queued, so the UI thread never looks idle in between;
  // an answer given first leaves the count as it was.
  app_->tasks.blocked(+1);
  return future.get();
}

}  // namespace host
