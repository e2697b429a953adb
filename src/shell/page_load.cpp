/*
 * Handles page-load events. When an instance page finishes loading, it is marked ready, given its
 * fixed scripts and then handed whatever was kept for it. When a load starts, the page's readiness
 * is withdrawn. The call window only gets its session script once loaded; any other window without
 * an instance label is ignored.
 */
#include <optional>
#include <string>

#include "hooks.hpp"
#include "link_routing.hpp"
#include "page_readiness.hpp"
#include "page_scripts.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

void eval(host::Window& window, const std::string& script) {
  host::ignore_failure(window.eval(script));
}

// What was kept for the principal page until it loaded: the start-up action.
void deliver_startup_action(host::Window& window, DeepLinkState& links) {
  // Set before the start-up action is taken, so a link that arrives earlier is kept and collected
  // here, and one that arrives later is routed by the listener: none is lost between the two.
  links.principal_loaded.store(true);
  auto action = links.startup.with([](std::optional<StartupAction>& a) {
    auto taken = std::move(a);
    a.reset();
    return taken;
  });
  if (!action) return;
  if (action->kind == StartupAction::Kind::hash) {
    eval(window, set_hash_js(action->value));
  } else {
    deliver_or_keep_sso_return(links, window, action->value);
  }
}

void page_finished(host::Window& window, const host::App& app, DeepLinkState& links, uint32_t index) {
  // Marked ready before the kept items are handed over, so an item that comes meanwhile goes to
  // the page at once instead of into a map that has already been emptied.
  links.ready.with([index](std::set<uint32_t>& ready) { ready.insert(index); });
  eval(window, session_script());
  eval(window, avatar_script());
  eval(window, instance_report_script(index));
  if (index == principal_index(app)) deliver_startup_action(window, links);
  links.pending_auth_links.deliver_kept(index, window);
  links.pending_targets.deliver_kept(index, window);
  links.pending_calls.deliver_kept(index, window);
}

}  // namespace

void handle_page_load(host::Window& window, const host::PageLoadEvent& event) {
  const bool finished = event.kind == host::PageLoadEvent::Kind::finished;
  const std::string& label = window.label();
  const auto index = cloud_index_from_label(label);
  if (!index) {
    if (finished && label == kCallLabel) eval(window, call_window_session_script());
    return;
  }
  auto app = window.app();
  if (!app) return;
  auto* links = app->try_state<DeepLinkState>();
  if (!links) return;
  if (finished) {
    page_finished(window, *app, *links, *index);
  } else {
    forget_page(*links, *index, label);
  }
}

}  // namespace talvo
