// The update server's answers, as the updater reads them: the endpoint address with its
// placeholders filled in, and the release manifest. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/result.hpp"
#include "host/semver.hpp"

namespace host::update {

// What the running program says about itself in the endpoint's placeholders.
struct EndpointValues {
  std::string current_version;
  std::string target;       // "linux"
  std::string arch;         // "x86_64"
  std::string bundle_type;  // the packaging's kind, "unknown" when none was recorded
};

// Replaces "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}" and their
// percent-encoded forms ("%7B%7Btarget%7D%7D", either case of hex digit).
std::string fill_endpoint(std::string_view endpoint, const EndpointValues& values);

struct Release {
  std::string version;  // as the manifest gives it, without a leading "v"
  Semver semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
};

// The platform entries tried, in order, under "platforms": "<target>-<arch>-<bundle type>",
// then "<target>-<arch>".
Result<Release> parse_manifest(std::string_view json, const EndpointValues& platform);

}  // namespace host::update
