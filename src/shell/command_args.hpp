// The page commands' arguments: one struct per command, decoded from the page's argument
// object by nlohmann's from_json. A missing key or a value of the wrong JSON type throws
// ArgumentError, which the command table turns into the framework's argument error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace talvo {

struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NoArgs {};
struct OpenOAuthArgs {
  std::string url;
};
struct LearnCloudArgs {
  uint32_t index = 0;
  std::string server;
};
struct SetSignedInArgs {
  bool signed_in = false;  // "signedIn"
};
struct SendFromCallArgs {
  std::string text;
};
struct SetAvatarIconArgs {
  std::string face;
};
struct AuthLinkDialogArgs {
  std::string message;
  bool ask = false;
};

void from_json(const nlohmann::json& j, NoArgs& a);
void from_json(const nlohmann::json& j, OpenOAuthArgs& a);
void from_json(const nlohmann::json& j, LearnCloudArgs& a);
void from_json(const nlohmann::json& j, SetSignedInArgs& a);
void from_json(const nlohmann::json& j, SendFromCallArgs& a);
void from_json(const nlohmann::json& j, SetAvatarIconArgs& a);
void from_json(const nlohmann::json& j, AuthLinkDialogArgs& a);

}  // namespace talvo
