// The framework's own commands that pages may call through the bridge, named
// "host:<owner>.<command>". Facilities add theirs (see Facility::commands).
#pragma once

#include <string>
#include <string_view>

#include "host/facility.hpp"

namespace host {

inline bool is_framework_command(std::string_view command) {
  return command.starts_with("host:");
}

// "host:window.inner_size" -> "window".
inline std::string command_owner(std::string_view command) {
  command.remove_prefix(5);
  return std::string(command.substr(0, command.find('.')));
}

// nullptr when the framework has no such command.
const FacilityCommand* find_framework_command(std::string_view name);

}  // namespace host
