#include "host/updater.hpp"
#include "builtin.hpp"
#include "host/detail/app_core.hpp"

namespace host {
namespace {

class UpdaterFacility final : public Facility {
 public:
  std::string name() const override { return facility_names::updater; }
  std::vector<FacilityCommand> commands() override {
    return names_only({"host:updater.check", "host:updater.download", "host:updater.install",
                       "host:updater.download_and_install"});
  }
};

}  // namespace

std::unique_ptr<Facility> updater_facility() {
  return std::make_unique<UpdaterFacility>();
}

}  // namespace host
