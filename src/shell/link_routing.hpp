// Where talvo links go: the one link of a delivery that is acted on, sign-in links, navigation
// to an instance or to the principal, and the OAuth and SSO returns to the window that started
// them. What cannot be delivered at once waits in DeepLinkState for the page-load hook. None
// reports an error; a link no form accepts is dropped without a word.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/app.hpp"
#include "link_types.hpp"
#include "state.hpp"

namespace talvo {

// The links the program was started with, once, during setup.
void route_startup_links(const host::App& app, const std::vector<std::string>& links);
// The link listener: the links opened while the program runs (a second start's link).
void handle_deep_link_urls(const host::App& app, const std::vector<std::string>& links);

// A listed instance is signed in at once; an unknown one is first confirmed by the user,
// without waiting on the dialog here.
void handle_auth_link(const host::App& app, ParsedAuthLink link);
// Finds or adds the instance, opens its window and hands its page the sign-in script now or
// when it has loaded.
void apply_auth_link(const host::App& app, const ParsedAuthLink& link);
// Sends a listed instance's window to a route; an unlisted one is ignored.
void navigate_cloud(const host::App& app, const std::string& cloud, const std::string& target);
// Sends the principal window to a route; only once its page has loaded.
void navigate_principal(const host::App& app, const std::string& target);

struct OAuthWindow {
  host::Window window;
  bool started_here;  // false: the principal window stands in for one that has gone
};
// Takes the pending consent (it is gone afterwards) and gives the window its return goes to,
// while it is younger than the consent's 600 seconds.
std::optional<OAuthWindow> take_oauth_window(const host::App& app);
void deliver_oauth_return(const host::App& app, const std::string& payload);
void deliver_sso_return(const host::App& app, const std::string& payload);
// Raises the SSO return in the window's page when that page has asked for returns since it
// loaded; otherwise it becomes the one pending return, which the page collects with
// take_sso_return. The ready marks and the pending return share one lock: a return is
// handed out or raised, never both.
void deliver_or_keep_sso_return(DeepLinkState& links, host::Window& window, const std::string& payload);

}  // namespace talvo
