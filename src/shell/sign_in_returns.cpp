// OAuth and SSO returns: back, as a page event, to the window whose page opened the consent.
#include "link_routing.hpp"
#include "page_commands.hpp"
#include "page_scripts.hpp"
#include "sso_returns.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

std::optional<OAuthWindow> take_oauth_window(const host::App& app) {
  auto pending = app.state<DeepLinkState>().pending_oauth.with([](std::optional<PendingOAuth>& p) {
    auto taken = std::move(p);
    p.reset();
    return taken;
  });
  if (!pending || oauth_wait_over(pending->since, app.clock().steady_now())) return std::nullopt;
  if (auto window = app.get_window(pending->label)) return OAuthWindow{*window, true};
  if (auto window = principal_window(app)) return OAuthWindow{*window, false};
  return std::nullopt;
}

void deliver_oauth_return(const host::App& app, const std::string& payload) {
  auto taken = take_oauth_window(app);
  if (!taken) return;
  // A stand-in window's page did not ask: it only comes forward.
  if (taken->started_here)
    host::ignore_failure(taken->window.eval(dispatch_event_js("talvo-oauth-return", payload)));
  show_and_focus(taken->window);
}

void deliver_sso_return(const host::App& app, const std::string& payload) {
  // SSO sign-ins open their consent through open_oauth too: the record names their window.
  std::optional<host::Window> window;
  if (auto taken = take_oauth_window(app)) window = taken->window;
  if (!window) window = principal_window(app);
  if (!window) return;
  deliver_or_keep_sso_return(app.state<DeepLinkState>(), *window, payload);
  show_and_focus(*window);
}

void deliver_or_keep_sso_return(DeepLinkState& links, host::Window& window, const std::string& payload) {
  const std::string& label = window.label();
  const bool now = links.sso.with([&](SsoPart& sso) { return deliver_or_store_sso(sso, label, payload); });
  if (now) host::ignore_failure(window.eval(dispatch_event_js("talvo-sso-return", payload)));
}

}  // namespace talvo
