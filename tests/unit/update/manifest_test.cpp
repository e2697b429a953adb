/*
 * Tests the parts of an update check. Semver ordering decides whether an offered version counts as
 * newer, fill_endpoint expands placeholders in the update URL, and parse_manifest picks from a
 * release manifest the entry for the running build. kLinux supplies the running build's values to
 * the last two.
 */
#include <gtest/gtest.h>

#include "host/semver.hpp"
#include "host/update/manifest.hpp"

namespace {

using host::update::EndpointValues;

// The fields are the current version, target, arch and bundle type, in that order, as the
// fill_endpoint rows show: "{{target}}/{{arch}}/{{current_version}}" fills to
// "linux/x86_64/1.59.0" and bundle_type to "deb".
const EndpointValues kLinux{"1.59.0", "linux", "x86_64", "deb"};

// The rows follow semantic-version precedence. A pre-release ranks below its release, pre-release
// identifiers compare piece by piece, and build metadata is ignored, so two versions differing
// only after '+' are equal and not newer. The largest unsigned 64-bit major number must still
// parse.
TEST(UpdateVersion, OfferedOnlyWhenGreaterInFullPrecedence) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  const Case cases[] = {
      {"1.59.1", "1.59.0", true},
      {"1.60.0", "1.59.9", true},
      {"2.0.0", "1.99.99", true},
      {"1.59.0", "1.59.0", false},
      {"1.58.9", "1.59.0", false},
      {"1.10.0", "1.9.0", true},  // numbers, not texts
      {"1.59.0", "1.59.0-rc.1", true},
      {"1.59.0-rc.1", "1.59.0", false},
      {"1.59.1-alpha", "1.59.0", true},
      {"1.0.0-alpha.1", "1.0.0-alpha", true},
      {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},  // alphanumeric above numeric
      {"1.0.0-beta.11", "1.0.0-beta.2", true},      // numeric identifiers compare as numbers
      {"1.0.0-rc.1", "1.0.0-beta.11", true},
      {"1.59.0+build.9", "1.59.0+build.1", false},  // build metadata does not count
      {"18446744073709551615.0.0", "1.0.0", true},
  };
  for (const auto& c : cases) {
    auto offered = host::Semver::parse(c.offered), running = host::Semver::parse(c.running);
    ASSERT_TRUE(offered && running) << c.offered << " " << c.running;
    EXPECT_EQ(*offered > *running, c.newer) << c.offered << " over " << c.running;
  }
}

// Placeholders are replaced whether written plainly or with percent-encoded braces, in either hex
// case. Unknown names and unbalanced braces are left as written. In "%7B{{arch}}" the stray escape
// stays and the real placeholder is filled.
TEST(UpdateEndpoint, PlaceholdersPlainAndPercentEncoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/latest.json", "https://h/latest.json"},
      {"https://h/{{target}}/{{arch}}/{{current_version}}", "https://h/linux/x86_64/1.59.0"},
      {"https://h/u?v={{current_version}}&b={{bundle_type}}", "https://h/u?v=1.59.0&b=deb"},
      {"https://h/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d", "https://h/linux-x86_64"},
      {"https://h/%7B%7Bcurrent_version%7D%7D/{{bundle_type}}", "https://h/1.59.0/deb"},
      {"https://h/{{target}}{{target}}", "https://h/linuxlinux"},
      {"https://h/{{unknown}}/{target}/{{target}", "https://h/{{unknown}}/{target}/{{target}"},
      {"https://h/%7B%7Btarget%7D", "https://h/%7B%7Btarget%7D"},
      {"https://h/%7B{{arch}}", "https://h/%7Bx86_64"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(host::update::fill_endpoint(in, kLinux), out) << in;
}

// The platform key is "<target>-<arch>" from kLinux, and "linux-x86_64-deb" is preferred over it.
// A platform entry overrides the top-level url. An entry must be an object holding both url and
// signature. A leading "v" on the version is accepted and removed, while "1.60", a number instead
// of a string, or a non-string notes field is refused.
TEST(UpdateManifest, Shapes) {
  struct Case {
    const char* json;
    const char* url;  // nullptr: refused
    const char* notes = nullptr;
  };
  const Case cases[] = {
      // Top level.
      {R"({"version":"1.60.0","url":"https://d/a","signature":"s"})", "https://d/a"},
      {R"({"version":"v1.60.0","notes":"Quoi de neuf","pub_date":"2026-01-02T03:04:05Z","url":"https://d/a",
           "signature":"s"})",
       "https://d/a", "Quoi de neuf"},
      // Per platform: the bundle's own entry before the plain one.
      {R"({"version":"1.60.0","platforms":{"linux-x86_64":{"url":"https://d/p","signature":"s"}}})",
       "https://d/p"},
      {R"({"version":"1.60.0","platforms":{"linux-x86_64":{"url":"https://d/p","signature":"s"},
           "linux-x86_64-deb":{"url":"https://d/deb","signature":"s"}}})",
       "https://d/deb"},
      {R"({"version":"1.60.0","url":"https://d/top","signature":"s",
           "platforms":{"linux-x86_64":{"url":"https://d/p","signature":"s"}}})",
       "https://d/p"},
      {R"({"version":"1.60.0","platforms":{"windows-x86_64":{"url":"https://d/w","signature":"s"}}})",
       nullptr},
      {R"({"version":"1.60.0","platforms":{"linux-x86_64":{"url":"https://d/p"}}})", nullptr},
      {R"({"version":"1.60.0","platforms":{"linux-x86_64":"https://d/p"}})", nullptr},
      {R"({"version":"1.60.0","platforms":[]})", nullptr},
      // Missing or wrong fields.
      {R"({"url":"https://d/a","signature":"s"})", nullptr},
      {R"({"version":"1.60","url":"https://d/a","signature":"s"})", nullptr},
      {R"({"version":160,"url":"https://d/a","signature":"s"})", nullptr},
      {R"({"version":"1.60.0","signature":"s"})", nullptr},
      {R"({"version":"1.60.0","url":"https://d/a"})", nullptr},
      {R"({"version":"1.60.0","url":"","signature":"s"})", nullptr},
      {R"({"version":"1.60.0","notes":5,"url":"https://d/a","signature":"s"})", nullptr},
      {R"([1,2])", nullptr},
      {R"(not json)", nullptr},
      {"", nullptr},
  };
  // A refusal is checked only as a false result; its error text is not examined.
  for (const auto& c : cases) {
    auto release = host::update::parse_manifest(c.json, kLinux);
    if (!c.url) {
      EXPECT_FALSE(release) << c.json;
      continue;
    }
    ASSERT_TRUE(release) << c.json << ": " << release.error().message;
    // Every accepted row must come out as "1.60.0", including the one written as "v1.60.0".
    EXPECT_EQ(release->version, "1.60.0");
    EXPECT_EQ(release->url, c.url) << c.json;
    EXPECT_EQ(release->signature, "s");
    // Notes missing from the JSON must come back as nullopt, not as an empty string.
    EXPECT_EQ(release->notes, c.notes ? std::optional<std::string>(c.notes) : std::nullopt) << c.json;
  }
}

}  // namespace
