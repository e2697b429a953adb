/*
 * Decodes each page command's JSON arguments into its struct through small checking helpers.
 * member requires an object holding the key. text, boolean and u32 then require the value's JSON
 * type, and u32 also bounds its range. Each rejection throws ArgumentError naming the key and what
 * was expected.
 */
#include "command_args.hpp"

namespace talvo {
namespace {

const nlohmann::json& member(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) throw ArgumentError("the arguments must be an object");
  auto it = j.find(key);
  if (it == j.end()) throw ArgumentError(std::string(key) + " is missing");
  return *it;
}

std::string text(const nlohmann::json& j, const char* key) {
  const auto& v = member(j, key);
  if (!v.is_string()) throw ArgumentError(std::string(key) + " must be a string");
  return v.get<std::string>();
}

bool boolean(const nlohmann::json& j, const char* key) {
  const auto& v = member(j, key);
  if (!v.is_boolean()) throw ArgumentError(std::string(key) + " must be a boolean");
  return v.get<bool>();
}

// A JSON integer (never a fraction, even 1.0) within the unsigned 32-bit range.
uint32_t u32(const nlohmann::json& j, const char* key) {
  const auto& v = member(j, key);
  // Traced: 4294967295 is unsigned and within range; -1 is a signed integer below zero; 4294967296
  // exceeds UINT32_MAX; 1.0 is a float, so neither integer test holds. Only the first of these
  // passes.
  const bool in_range = (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX) ||
                        (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= 0 &&
                         v.get<int64_t>() <= int64_t{UINT32_MAX});
  if (!in_range) throw ArgumentError(std::string(key) + " must be an integer from 0 to 4294967295");
  // Both accepted branches hold a non-negative value, so reading it as uint64_t and narrowing
  // loses nothing.
  return static_cast<uint32_t>(v.get<uint64_t>());
}

}  // namespace

// Accepts any JSON, even a non-object, because no key is read.
void from_json(const nlohmann::json& /*j*/, NoArgs& /*a*/) {}

void from_json(const nlohmann::json& j, OpenOAuthArgs& a) {
  a.url = text(j, "url");
}

void from_json(const nlohmann::json& j, LearnCloudArgs& a) {
  a.index = u32(j, "index");
  a.server = text(j, "server");
}

void from_json(const nlohmann::json& j, SetSignedInArgs& a) {
  // The page sends this key in camelCase, "signedIn", unlike the struct's field name.
  a.signed_in = boolean(j, "signedIn");
}

void from_json(const nlohmann::json& j, SendFromCallArgs& a) {
  a.text = text(j, "text");
}

void from_json(const nlohmann::json& j, SetAvatarIconArgs& a) {
  a.face = text(j, "face");
}

void from_json(const nlohmann::json& j, AuthLinkDialogArgs& a) {
  a.message = text(j, "message");
  a.ask = boolean(j, "ask");
}

}  // namespace talvo
