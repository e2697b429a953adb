// Sign-in links: the instance is found, or added once the user has confirmed it, and its
// page gets the sign-in script as soon as it has loaded.
#include <utility>

#include "app_menu.hpp"
#include "instance_files.hpp"
#include "instance_list.hpp"
#include "link_routing.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

void handle_auth_link(const host::App& app, ParsedAuthLink link) {
  const bool listed = app.state<Clouds>().with(
      [&](CloudList& list) { return find_cloud_by_host(list.clouds, link.cloud).has_value(); });
  if (listed) {
    apply_auth_link(app, link);
    return;
  }
  host::MessageDialog dialog;
  dialog.title = "Confirmer l\u2019instance";
  dialog.message = "Le lien vise une instance inconnue : " + link.cloud +
                   ". L\u2019ajouter et lui transmettre le secret de connexion ?";
  dialog.ok_cancel = std::make_pair("Configurer et continuer", "Annuler");
  // The link waits with the dialog only; cancelling drops it.
  app.dialogs().show(std::move(dialog), [app, link = std::move(link)](bool confirmed) {
    if (confirmed) apply_auth_link(app, link);
  });
}

void apply_auth_link(const host::App& app, const ParsedAuthLink& link) {
  bool appended = false;
  const auto index = app.state<Clouds>().with([&](CloudList& list) -> std::optional<uint32_t> {
    if (auto found = find_cloud_by_host(list.clouds, link.cloud)) return found;
    auto fresh = take_next_index(list);
    if (!fresh) return std::nullopt;  // every index is taken: nothing to sign in
    list.clouds.push_back({*fresh, link.cloud});
    // Under the lock, so that two writers cannot leave the files apart from the list.
    save_next(app, list.next);
    save_clouds(app, list.clouds);
    appended = true;
    return fresh;
  });
  if (!index) return;
  if (appended) rebuild_app_menu(app);

  open_cloud_window(app, *index);
  auto window = app.get_window(cloud_label(*index));
  if (!window) return;
  auto& links = app.state<DeepLinkState>();
  links.pending_auth_links.deliver_or_keep(links.ready, *index, *window, link);
  show_and_focus(*window);
  process_values().last_active.store(*index);
}

}  // namespace talvo
