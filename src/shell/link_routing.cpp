// The one link of a delivery that is acted on: a sign-in link first, then a navigation link
// that names an instance; what remains goes to the principal page, now or once it has loaded.
#include <utility>

#include "host/url.hpp"
#include "link_parsing.hpp"
#include "link_routing.hpp"
#include "state.hpp"

namespace talvo {
namespace {

using Links = std::vector<host::url::Url>;

// Texts that do not parse as URLs are no links at all.
Links parse_links(const std::vector<std::string>& texts) {
  Links links;
  for (const auto& text : texts)
    if (auto link = host::url::parse(text)) links.push_back(std::move(*link));
  return links;
}

// What the first link that the parser accepts yields.
template <class Parser>
auto first_accepted(const Links& links, Parser parser) -> decltype(parser(links.front())) {
  for (const auto& link : links)
    if (auto result = parser(link)) return result;
  return std::nullopt;
}

// A sign-in link, else a navigation link for a named instance. True when one was acted on.
bool route_to_instance(const host::App& app, const Links& links) {
  if (auto auth = first_accepted(links, parse_auth_link)) {
    handle_auth_link(app, std::move(*auth));
    return true;
  }
  auto nav = first_accepted(links, parse_nav_link);
  if (nav && nav->cloud) {
    navigate_cloud(app, *nav->cloud, nav->target);
    return true;
  }
  return false;
}

// Kept for the principal page's first finished load; a later link replaces it.
void keep_startup_action(const host::App& app, const Links& links) {
  auto action = first_accepted(links, parse_startup_link);
  if (action) app.state<DeepLinkState>().startup.set(std::move(*action));
}

}  // namespace

void route_startup_links(const host::App& app, const std::vector<std::string>& texts) {
  const Links links = parse_links(texts);
  if (route_to_instance(app, links)) return;
  keep_startup_action(app, links);
}

void handle_deep_link_urls(const host::App& app, const std::vector<std::string>& texts) {
  const Links links = parse_links(texts);
  if (route_to_instance(app, links)) return;
  if (!app.state<DeepLinkState>().principal_loaded.load()) {
    keep_startup_action(app, links);
    return;
  }
  if (auto nav = first_accepted(links, parse_nav_link)) {
    navigate_principal(app, nav->target);
  } else if (auto oauth = first_accepted(links, parse_oauth_return)) {
    deliver_oauth_return(app, *oauth);
  } else if (auto sso = first_accepted(links, parse_sso_return)) {
    deliver_sso_return(app, *sso);
  }
}

}  // namespace talvo
