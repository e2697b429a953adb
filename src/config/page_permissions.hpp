// What the shell's pages may call of the framework and its facilities.
#pragma once

#include "host/permissions.hpp"
#include "host/result.hpp"

namespace talvo {

// The window labels the capability covers: every window the shell opens.
inline constexpr const char* kCapabilityWindows[] = {"main", "cloud-*", "call"};

// The capability resolved into allowed commands and their scopes.
host::Result<host::Capability> resolve_capability();

}  // namespace talvo
