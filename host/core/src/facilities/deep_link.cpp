/*
 * Finds links of configured schemes among command-line arguments and keeps the latest set for the
 * DeepLinks handle. setup reads the schemes from the facility's desktop settings, then scans the
 * process's own arguments after the program name. handle_cli_arguments replaces the current links
 * from a forwarded argument list and then tells the listener. The facility's mutex guards current
 * and listener.
 */
#include "builtin.hpp"
#include "host/detail/app_core.hpp"
#include "host/url.hpp"

namespace host {

Result<void> DeepLinkFacility::setup(App& app) {
  const auto& settings = app.config().facilities;
  if (auto it = settings.find(facility_names::deep_link); it != settings.end()) {
    // Missing "desktop" or "schemes" keys fall back to empty defaults, and entries that are not
    // strings are skipped.
    const auto& schemes_json =
        it->second.value("desktop", nlohmann::json::object()).value("schemes", nlohmann::json::array());
    for (const auto& s : schemes_json)
      if (s.is_string()) schemes.push_back(s.get<std::string>());
  }
  auto links = links_in(app.core()->environment().process_arguments(), 1);
  // current stays unset, rather than holding an empty list, when no argument is a link.
  if (!links.empty()) current = std::move(links);
  return {};
}

std::vector<std::string> DeepLinkFacility::links_in(const std::vector<std::string>& args,
                                                    size_t first) const {
  std::vector<std::string> links;
  for (size_t i = first; i < args.size(); ++i) {
    auto parsed = url::parse(args[i]);
    if (!parsed) continue;
    for (const auto& scheme : schemes) {
      // Matches by exact string comparison with the parsed scheme. The link kept is the parser's
      // href, not the raw argument.
      if (parsed->scheme() == scheme) {
        links.push_back(parsed->href());
        break;
      }
    }
  }
  return links;
}

std::vector<FacilityCommand> DeepLinkFacility::commands() {
  return names_only({"host:deep-link.get_current", "host:deep-link.register", "host:deep-link.unregister",
                     "host:deep-link.is_registered"});
}

std::unique_ptr<Facility> deep_link_facility() {
  return std::make_unique<DeepLinkFacility>();
}

namespace {
DeepLinkFacility* deep_links_of(const std::shared_ptr<AppCore>& app) {
  return dynamic_cast<DeepLinkFacility*>(app->find_facility(facility_names::deep_link));
}
}  // namespace

Result<std::optional<std::vector<std::string>>> DeepLinks::get_current() {
  auto* f = deep_links_of(app_);
  if (!f) return error(ErrorKind::not_found, "the link-scheme facility is not registered");
  std::lock_guard lock(f->mutex);
  return f->current;
}

void DeepLinks::on_open_urls(OpenUrlsListener listener) {
  if (auto* f = deep_links_of(app_)) {
    std::lock_guard lock(f->mutex);
    f->listener = std::move(listener);
  }
}

bool DeepLinks::handle_cli_arguments(const std::vector<std::string>& args) {
  auto* f = deep_links_of(app_);
  // Only a list of exactly two, the program plus one argument, is taken; anything else returns
  // false and is left to the caller.
  if (!f || args.size() != 2) return false;
  auto links = f->links_in(args, 1);
  if (links.empty()) return false;
  OpenUrlsListener listener;
  {
    std::lock_guard lock(f->mutex);
    f->current = links;
    // The listener is copied under the lock and called after it is released, so it can call
    // get_current without deadlocking on the mutex.
    listener = f->listener;
  }
  if (listener) listener(links);
  return true;
}

}  // namespace host
