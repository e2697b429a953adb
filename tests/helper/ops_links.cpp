// Helper operations: the link parsers, each run on its own on one link text.
#include "helper_registry.hpp"
#include "host/url.hpp"
#include "link_parsing.hpp"

namespace {

helper::Json optional_json(const std::optional<std::string>& value) {
  return value ? helper::Json(*value) : helper::Json(nullptr);
}

TALVO_HELPER_OP("link.parse", [](const helper::Json& request) -> helper::Json {
  helper::Json out{
      {"auth", nullptr}, {"nav", nullptr}, {"oauth", nullptr}, {"sso", nullptr}, {"startup", nullptr}};
  auto link = host::url::parse(request.at("text").get<std::string>());
  if (!link) return out;
  if (auto auth = talvo::parse_auth_link(*link))
    out["auth"] = {{"cloud", auth->cloud}, {"secret", auth->secret}};
  if (auto nav = talvo::parse_nav_link(*link)) {
    out["nav"] = {{"target", nav->target}};
    if (nav->cloud) out["nav"]["cloud"] = *nav->cloud;
  }
  out["oauth"] = optional_json(talvo::parse_oauth_return(*link));
  out["sso"] = optional_json(talvo::parse_sso_return(*link));
  if (auto action = talvo::parse_startup_link(*link)) {
    const char* kind = action->kind == talvo::StartupAction::Kind::hash ? "Hash" : "Sso";
    out["startup"] = {{kind, action->value}};
  }
  return out;
});

}  // namespace
