// Helper operations: the compiled configuration and semantic versions.
#include "config.hpp"
#include "helper_registry.hpp"
#include "host/semver.hpp"

namespace {

helper::Json semver_json(const host::Semver& v) {
  return {{"major", v.major}, {"minor", v.minor}, {"patch", v.patch}, {"pre", v.pre}, {"build", v.build}};
}

TALVO_HELPER_OP("config.values", [](const helper::Json&) -> helper::Json {
  const auto config = talvo::app_config();
  helper::Json windows = helper::Json::array();
  for (const auto& w : config.windows) {
    windows.push_back({{"label", w.label},
                       {"url", w.url},
                       {"width", w.width},
                       {"height", w.height},
                       {"create", w.create},
                       {"additional_browser_args", w.additional_browser_args.value_or("")}});
  }
  return {{"product_name", config.product_name},
          {"version", config.version},
          {"identifier", config.identifier},
          {"description", talvo::kDescription},
          {"package_name", talvo::kPackageName},
          {"windows", windows},
          {"frontend_dist", config.build.frontend_dist},
          {"icons", config.build.icons},
          {"facilities", config.facilities}};
});

TALVO_HELPER_OP("semver.parse", [](const helper::Json& request) -> helper::Json {
  auto v = host::Semver::parse(request.at("text").get<std::string>());
  if (!v) return {{"invalid", true}};
  return semver_json(*v);
});

TALVO_HELPER_OP("semver.compare", [](const helper::Json& request) -> helper::Json {
  auto a = host::Semver::parse(request.at("a").get<std::string>());
  auto b = host::Semver::parse(request.at("b").get<std::string>());
  if (!a || !b) return {{"invalid", true}};
  const auto c = host::compare(*a, *b);
  return {{"order", c < 0 ? -1 : (c > 0 ? 1 : 0)}};
});

}  // namespace
