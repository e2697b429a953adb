// The self-updater facility. Its settings (endpoints, public key) are the configuration's
// "updater" entry.
#pragma once

#include <memory>

#include "host/facility.hpp"

namespace host {

std::unique_ptr<Facility> updater_facility();

}  // namespace host
