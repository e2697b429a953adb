/*
 * Tracks the global shortcuts the program holds and passes presses of those, and only those, to
 * the handler given at creation. Registering checks the list under the mutex, asks the backend on
 * the UI thread, and records the shortcut only if the backend succeeds. Unregistering removes it
 * from the list before asking the backend. Events for shortcuts not in the list are dropped.
 */
#include <algorithm>

#include "builtin.hpp"
#include "host/detail/app_core.hpp"

namespace host {

std::vector<FacilityCommand> GlobalShortcutFacility::commands() {
  return names_only({"host:global-shortcut.register", "host:global-shortcut.register_all",
                     "host:global-shortcut.unregister", "host:global-shortcut.unregister_all",
                     "host:global-shortcut.is_registered"});
}

std::unique_ptr<Facility> global_shortcut_facility(ShortcutHandler handler) {
  return std::make_unique<GlobalShortcutFacility>(std::move(handler));
}

namespace {
GlobalShortcutFacility* shortcuts_of(const std::shared_ptr<AppCore>& app) {
  return dynamic_cast<GlobalShortcutFacility*>(app->find_facility(facility_names::global_shortcut));
}
}  // namespace

Result<void> GlobalShortcuts::register_shortcut(const Shortcut& shortcut) {
  auto* f = shortcuts_of(app_);
  if (!f) return error(ErrorKind::not_found, "the global-shortcut facility is not registered");
  {
    std::lock_guard lock(f->mutex);
    // A duplicate is rejected here before the backend is asked.
    if (std::find(f->registered.begin(), f->registered.end(), shortcut) != f->registered.end())
      return error(ErrorKind::invalid_argument,
                   "shortcut " + shortcut.to_string() + " is already registered");
  }
  // The mutex is not held during the backend call, which runs on the UI thread and returns its
  // Result here. A failure is passed back unchanged and nothing is recorded.
  auto done = app_->on_ui([&] { return app_->backend->register_shortcut(shortcut); });
  if (!done) return done;
  std::lock_guard lock(f->mutex);
  f->registered.push_back(shortcut);
  return {};
}

Result<void> GlobalShortcuts::unregister_shortcut(const Shortcut& shortcut) {
  auto* f = shortcuts_of(app_);
  if (!f) return error(ErrorKind::not_found, "the global-shortcut facility is not registered");
  {
    std::lock_guard lock(f->mutex);
    auto it = std::find(f->registered.begin(), f->registered.end(), shortcut);
    if (it == f->registered.end())
      return error(ErrorKind::not_found, "shortcut " + shortcut.to_string() + " is not registered");
    // The shortcut leaves the list even if the backend call below fails, so emit_shortcut ignores
    // it from then on.
    f->registered.erase(it);
  }
  return app_->on_ui([&] { return app_->backend->unregister_shortcut(shortcut); });
}

bool GlobalShortcuts::is_registered(const Shortcut& shortcut) const {
  auto* f = shortcuts_of(app_);
  if (!f) return false;
  std::lock_guard lock(f->mutex);
  return std::find(f->registered.begin(), f->registered.end(), shortcut) != f->registered.end();
}

void AppCore::emit_shortcut(const Shortcut& shortcut, ShortcutState state) {
  auto* f = shortcuts_of(shared_from_this());
  if (!f || !f->handler) return;
  {
    std::lock_guard lock(f->mutex);
    // Only shortcuts currently in the list reach the handler.
    if (std::find(f->registered.begin(), f->registered.end(), shortcut) == f->registered.end()) return;
  }
  // The handler runs outside the lock with an App handle, so it can register or unregister
  // shortcuts itself.
  App app = handle();
  f->handler(app, shortcut, state);
}

}  // namespace host
