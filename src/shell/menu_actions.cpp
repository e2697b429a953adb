// The menu-event hook: one action per id of the menu bar and the tray menu.
#include <optional>
#include <string_view>

#include "call_window.hpp"
#include "fixed_scripts.hpp"
#include "hooks.hpp"
#include "instance_files.hpp"
#include "instance_list.hpp"
#include "mobile_view.hpp"
#include "page_scripts.hpp"
#include "principal.hpp"
#include "server_names.hpp"
#include "state.hpp"
#include "text_rules.hpp"
#include "windows.hpp"

namespace talvo {

namespace {

// The instance index after a fixed prefix: an unsigned 32-bit decimal, nothing else.
std::optional<uint32_t> numeric_id(std::string_view id, std::string_view prefix) {
  // For example "cloud-open:3" gives 3; an id with a different prefix, or a suffix that does not
  // parse, gives nothing.
  if (!id.starts_with(prefix)) return std::nullopt;
  return parse_u32(id.substr(prefix.size()));
}

// The window the user works in: the focused instance window, else the last active one
// (brought forward), else the principal's.
std::optional<host::Window> active_window(const host::App& app) {
  if (auto focused = focused_cloud_window(app)) return focused;
  return last_active_window(app);
}

void open_new_instance(const host::App& app) {
  // The index is taken and `next` written under the lock; the window opens after.
  auto index = app.state<Clouds>().with([&](CloudList& list) {
    auto taken = take_next_index(list);
    // next is saved in the same lock section that took the index, and only when one was taken.
    if (taken) save_next(app, list.next);
    return taken;
  });
  // Without a free index nothing opens; the window opens only after the instance list's lock is
  // released.
  if (index) open_cloud_window(app, *index);
}

void copy_page_url(host::App& app) {
  // Only a focused instance window has its page's address copied; otherwise the clipboard is left
  // as it was.
  auto window = focused_cloud_window(app);
  if (!window) return;
  auto index = cloud_index_from_label(window->label());
  if (!index) return;
  // A window whose instance is no longer listed copies nothing.
  auto server = app.state<Clouds>().with([&](CloudList& list) -> std::optional<std::string> {
    for (const auto& entry : list.clouds)
      if (entry.index == *index) return entry.server;
    return std::nullopt;
  });
  if (!server) return;
  // Only the host and the fragment are kept: the page's path and query are never copied.
  std::string text = "https://" + display_host(*server) + "/";
  if (auto url = window->url(); url.ok()) {
    // A serialised address's fragment starts at its first '#'.
    const auto hash = url.value().find('#');
    if (hash != std::string::npos && hash + 1 < url.value().size()) text += url.value().substr(hash);
  }
  host::ignore_failure(app.clipboard().write_text(text));
}

void confirm_forget(host::App& app, uint32_t index) {
  // Index 0 is never offered for forgetting.
  if (index == 0) return;
  auto server = app.state<Clouds>().with([&](CloudList& list) -> std::optional<std::string> {
    for (const auto& entry : list.clouds)
      if (entry.index == index) return display_host(entry.server);
    return std::nullopt;
  });
  if (!server) return;
  host::MessageDialog dialog;
  dialog.title = "Oublier " + *server + " ?";
  dialog.message = *server +
                   " sera retirée de cette application et sa fenêtre sera fermée.\n\n"
                   "Aucune donnée de l\u2019instance ne sera supprimée.";
  dialog.kind = host::DialogKind::info;
  dialog.ok_cancel = std::pair<std::string, std::string>{"Oublier", "Annuler"};
  // Forgetting happens only when the user confirms, in the callback, after this function has
  // returned.
  app.dialogs().show(std::move(dialog), [app, index](bool forget) {
    if (forget) forget_cloud(app, index);
  });
}

void show_about(host::App& app) {
  host::MessageDialog dialog;
  dialog.title = "À propos de " + app.config().product_name;
  dialog.message = "Version " + app.config().version + "\n\n";
  dialog.kind = host::DialogKind::info;
  app.dialogs().show(std::move(dialog), nullptr);
}

}  // namespace

// Prefixed ids are tried first. An id such as "cloud-open:x", whose suffix does not parse, matches
// none of the exact ids below and does nothing.
void handle_menu_event(host::App& app, const std::string& id) {
  if (auto n = numeric_id(id, "cloud-open:")) return open_cloud_window(app, *n);
  if (auto n = numeric_id(id, "principal:")) return set_principal(app, *n);
  if (auto n = numeric_id(id, "cloud-forget:")) return confirm_forget(app, *n);
  if (id == "cloud-new") return open_new_instance(app);
  if (id == "new-chat") return eval_in_active_window(app, palette_open_js(PaletteMode::discuss));
  if (id == "search") return eval_in_active_window(app, palette_open_js(PaletteMode::search));
  if (id == "tasks") return eval_in_active_window(app, set_hash_js("tasks"));
  if (id == "copy-page-url") return copy_page_url(app);
  if (id == "refresh-page") {
    // Reloads the active window's page, which may be the principal's.
    if (auto window = active_window(app)) host::ignore_failure(window->eval("location.reload()"));
    return;
  }
  if (id == "mobile-view") {
    if (auto window = active_window(app)) toggle_mobile_view(app, *window);
    return;
  }
  if (id == "devtools") {
    if (auto window = active_window(app)) host::ignore_failure(window->open_devtools());
    return;
  }
  if (id == "about") return show_about(app);
  if (id == "tray-call-text") return open_call(app, false);
  if (id == "tray-call-voice") return open_call(app, true);
  if (id == "tray-text") return set_call_mode(app, false);
  if (id == "tray-voice") return set_call_mode(app, true);
  if (id == "tray-show") {
    // Uses the last active window, not the focused one, since a tray click comes while another
    // application has focus.
    if (auto window = last_active_window(app)) show_and_focus(*window);
    return;
  }
  if (id == "tray-quit") return app.exit(0);
  // Anything else (placeholders, predefined items, ids of no form) does nothing.
}

}  // namespace talvo
