/*
 * Supplies a navigation-filter facility named "web-guard". Navigation to any scheme other than
 * http or https passes, and http or https is allowed only when the host is the local host.
 */
#include "web_guard.hpp"

#include "host/local_origin.hpp"

namespace talvo {

bool web_guard_allows(const host::Window& /*window*/, const host::url::Url& target) {
  const std::string& scheme = target.scheme();
  if (scheme != "http" && scheme != "https") return true;
  const auto& host = target.host();
  return host && *host == host::kLocalHost;
}

namespace {

class WebGuard final : public host::Facility {
 public:
  std::string name() const override { return "web-guard"; }
  bool has_navigation_filter() const override { return true; }
  bool allows_navigation(const host::Window& window, const host::url::Url& target) const override {
    return web_guard_allows(window, target);
  }
};

}  // namespace

std::unique_ptr<host::Facility> web_guard_facility() { return std::make_unique<WebGuard>(); }

}  // namespace talvo
