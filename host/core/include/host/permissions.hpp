// What pages may call of the framework's and the facilities' commands. The capability is
// resolved when the program is built; the run-time check is a lookup and a pattern match.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Allowed and denied values of a scope; here always URL patterns.
struct Scope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct CommandGrant {
  std::optional<uint32_t> scope;     // number of a command scope
  std::vector<std::string> windows;  // glob patterns over window labels
  bool local_only = true;            // only pages served from the local origin
};

struct Capability {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // command name -> grants
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<uint32_t, Scope> command_scopes;
  std::map<std::string, Scope> global_scopes;  // owner -> scope
};

// The scopes that a permitted call carries to the facility that runs it.
struct CallScopes {
  std::vector<Scope> command;
  std::optional<Scope> global;
};

// Glob match with '*' (any run of characters) and '?' (one character).
bool glob_matches(std::string_view pattern, std::string_view text);

// Checks a framework or facility command for a window label and origin. Gives the scopes
// of the matching grants, or nothing when the command is not allowed.
std::optional<CallScopes> check_command(const Capability& capability, std::string_view command,
                                        std::string_view owner, std::string_view window_label,
                                        bool local_origin);

}  // namespace host
