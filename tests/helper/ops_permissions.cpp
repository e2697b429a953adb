// Helper operations: the navigation rule and the page permissions, answered by the real
// start-up's application on the headless backend.
#include "config.hpp"
#include "helper_registry.hpp"
#include "host/headless.hpp"
#include "host/url.hpp"
#include "startup.hpp"
#include "state.hpp"
#include "web_guard.hpp"

namespace {

// One application for the helper's life, with the windows the capability covers and one
// it does not.
host::headless::HeadlessBackend& shell() {
  static host::headless::HeadlessBackend* backend = [] {
    auto owned = std::make_unique<host::headless::HeadlessBackend>();
    auto* raw = owned.get();
    auto context = talvo::build_app_context(host::EmbeddedAssetSetData{});
    static std::optional<host::App> app;
    app.emplace(talvo::make_builder()
                    .build(std::move(context.value()), std::move(owned),
                           std::make_unique<host::headless::FakeEnvironment>())
                    .value());
    // Set-up's update check is held back: the helper never reaches the network.
    talvo::process_values().last_update_check = static_cast<uint64_t>(app->clock().unix_seconds());
    host::run(*app);  // set-up runs and the event queue opens; the headless loop returns at once
    for (const char* label : {"main", "cloud-7", "call", "stray"})
      host::ignore_failure(app->window_builder(label, "index.html").build());
    raw->pump();
    return raw;
  }();
  return *backend;
}

TALVO_HELPER_OP("nav.allows", [](const helper::Json& request) -> helper::Json {
  auto url = host::url::parse(request.at("url").get<std::string>());
  if (!url) return {{"allowed", false}, {"parsed", false}};
  return {{"allowed", talvo::web_guard_allows(host::Window(), *url)}, {"parsed", true}};
});

TALVO_HELPER_OP("perm.check", [](const helper::Json& request) -> helper::Json {
  auto& backend = shell();
  auto answer = backend.invoke(request.value("label", "main"), request.at("command").get<std::string>(),
                               request.value("args", helper::Json::object()),
                               request.value("origin", std::string(host::kLocalOrigin)),
                               request.value("top_frame", true));
  backend.pump();
  if (!answer->done) return {{"pending", true}};
  if (answer->ok) return {{"allowed", true}, {"value", answer->value}};
  return {{"allowed", false}, {"error", answer->value}};
});

}  // namespace
