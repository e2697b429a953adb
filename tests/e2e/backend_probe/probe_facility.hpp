// The probe's facility: a navigation filter that keeps pages on the local origin (and
// data: / about: / blob: frames, and http pages on 127.0.0.1 that tests serve), and two
// commands of its own, one granted and one not.
#pragma once

#include <memory>

#include "host/facility.hpp"

namespace probe {

inline constexpr const char* kFacility = "probe";
inline constexpr const char* kAllowedCommand = "host:probe.allowed";
inline constexpr const char* kSecretCommand = "host:probe.secret";

std::unique_ptr<host::Facility> make_probe_facility();

}  // namespace probe
