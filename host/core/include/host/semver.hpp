// Semantic versions (semver.org 2.0.0): parsing and precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Semver {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
  std::string build;             // ignored by comparisons

  static std::optional<Semver> parse(std::string_view text);
  std::string to_string() const;
};

// Precedence as semver.org defines it; build metadata does not count.
std::strong_ordering compare(const Semver& a, const Semver& b);
inline bool operator<(const Semver& a, const Semver& b) {
  return compare(a, b) < 0;
}
inline bool operator>(const Semver& a, const Semver& b) {
  return compare(a, b) > 0;
}
inline bool operator==(const Semver& a, const Semver& b) {
  return compare(a, b) == 0;
}

}  // namespace host
