// What link parsing yields, kept waiting in DeepLinkState.
#pragma once

#include <optional>
#include <string>

namespace talvo {

struct ParsedAuthLink {
  std::string cloud;   // the instance's host in its shown form
  std::string secret;  // a credential: handed only to the sign-in script, never written anywhere
  bool operator==(const ParsedAuthLink&) const = default;
};

struct ParsedNavLink {
  std::string target;
  std::optional<std::string> cloud;
  bool operator==(const ParsedNavLink&) const = default;
};

struct StartupAction {
  enum class Kind { hash, sso };
  Kind kind;
  std::string value;  // the hash target, or the SSO return payload
  bool operator==(const StartupAction&) const = default;
};

}  // namespace talvo
