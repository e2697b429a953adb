// The permission check itself: which grant lets which window and origin call a command.
#include <gtest/gtest.h>

#include "host/permissions.hpp"

namespace {

// A command passes only if an allowed grant matches the window label, and a grant whose third
// field is set also needs a local origin. A matching denied grant wins: "denied.too" is allowed
// for "*" but denied for "main", so only "cloud-1" passes. A command with no grant is refused.
TEST(Permissions, GrantsByWindowAndOrigin) {
  host::Capability capability;
  capability.allowed["local.only"] = {host::CommandGrant{std::nullopt, {"main"}, true}};
  capability.allowed["any.origin"] = {host::CommandGrant{std::nullopt, {"main"}, false}};
  capability.allowed["denied.too"] = {host::CommandGrant{std::nullopt, {"*"}, false}};
  capability.denied["denied.too"] = {host::CommandGrant{std::nullopt, {"main"}, false}};
  struct Case {
    const char* command;
    const char* window;
    bool local_origin;
    bool allowed;
  } cases[] = {
      {"local.only", "main", true, true},    {"local.only", "main", false, false},
      {"local.only", "other", true, false},  {"any.origin", "main", false, true},
      {"any.origin", "main", true, true},    {"denied.too", "main", true, false},
      {"denied.too", "cloud-1", true, true}, {"not.granted", "main", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::check_command(capability, c.command, "", c.window, c.local_origin).has_value(), c.allowed)
        << c.command << " from " << c.window << (c.local_origin ? " (local)" : " (not local)");
  }
}

}  // namespace
