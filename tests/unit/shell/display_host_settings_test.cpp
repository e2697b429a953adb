// The shown form of the product's own API host, with settings where it differs from what the
// "api." rule gives (built with its own build_settings.hpp: edge.talvo-cloud.net shown as
// "talvo.example").
#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "server_names.hpp"

namespace talvo {
namespace {

TEST(DisplayHost, TheProductsOwnApiHostByItsSetting) {
  ASSERT_STREQ(build_settings::kDefaultApiHost, "edge.talvo-cloud.net");
  struct Case {
    const char* server;
    const char* shown;
  } cases[] = {
      {"edge.talvo-cloud.net", "talvo.example"},
      {"EDGE.talvo-cloud.net", "EDGE.talvo-cloud.net"},  // matched byte for byte
      {"edge.talvo-cloud.net.", "edge.talvo-cloud.net."},
      {"api.edge.talvo-cloud.net", "edge.talvo-cloud.net"},
      {"api.talvo.app", "talvo.app"},  // the shipped host is an ordinary one here
  };
  for (const auto& c : cases) EXPECT_EQ(display_host(c.server), c.shown) << c.server;
  // A link naming the host gets the same name.
  EXPECT_EQ(normalize_server("Edge.Talvo-Cloud.net"), "talvo.example");
}

}  // namespace
}  // namespace talvo
