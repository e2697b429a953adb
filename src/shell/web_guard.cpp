#include "web_guard.hpp"

#include "host/local_origin.hpp"

namespace talvo {

bool web_guard_allows(const host::Window& /*window*/, const host::url::Url& target) {
  const std::string& scheme = target.scheme();
  // Only the local origin itself may be shown. Here it is a custom scheme, so every http(s)
  // address is outside, http(s)://talvo.localhost:<port> included: that is a loopback
  // address any local listener can answer.
  if (scheme == "http" || scheme == "https") return false;
  // The local scheme stands for the local origin's http(s): its other addresses (another
  // host, a port, user information) serve nothing, and the page would be lost.
  if (scheme == host::kLocalScheme) return host::on_local_origin(target);
  return true;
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

std::unique_ptr<host::Facility> web_guard_facility() {
  return std::make_unique<WebGuard>();
}

}  // namespace talvo
