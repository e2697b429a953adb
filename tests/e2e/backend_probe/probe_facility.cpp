#include "probe_facility.hpp"

#include "host/local_origin.hpp"
#include "host/url.hpp"
#include "probe_output.hpp"

namespace probe {
namespace {

class ProbeFacility final : public host::Facility {
 public:
  std::string name() const override { return kFacility; }
  bool has_navigation_filter() const override { return true; }
  bool allows_navigation(const host::Window& window, const host::url::Url& target) const override {
    // The local scheme is not special, so its URLs have an opaque origin: compare the parts.
    const bool local = target.scheme() == host::kLocalScheme &&
                       target.host() == std::string(host::kLocalHost) && !target.port();
    // Pages a test serves on the loopback address, as a window may be sent to, and blobs
    // (which keep the origin of the page that made them).
    const bool loopback = target.scheme() == "http" && target.host() == std::string("127.0.0.1");
    const bool allowed = local || loopback || target.scheme() == "blob" || target.scheme() == "data" ||
                         target.scheme() == "about";
    emit({{"event", "navigation"}, {"label", window.label()}, {"url", target.href()}, {"allowed", allowed}});
    return allowed;
  }
  std::vector<host::FacilityCommand> commands() override {
    auto run = [](host::Invoke& call, const host::CallScopes&) { call.resolve(call.command() + " ran"); };
    return {host::FacilityCommand{kAllowedCommand, run}, host::FacilityCommand{kSecretCommand, run}};
  }
};

}  // namespace

std::unique_ptr<host::Facility> make_probe_facility() {
  return std::make_unique<ProbeFacility>();
}

}  // namespace probe
