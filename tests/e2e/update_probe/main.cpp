// The Talvo program as built, with what an update test must set itself: its version (one
// build per version, from TALVO_PROBE_VERSION), an identifier of its own, and the updater's
// endpoint, public key and certificate authority from the environment
// (TALVO_E2E_UPDATE_ENDPOINT, TALVO_E2E_UPDATE_PUBKEY, TALVO_E2E_UPDATE_CA), kept across the
// restart. It prints {"event": "started", "version", "pid"} as it starts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "config.hpp"
#include "host/gtk_backend.hpp"
#include "startup.hpp"
#include "talvo_front_assets.hpp"

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

int main() {
  auto context =
      talvo::run_on_context_thread([] { return talvo::build_app_context(talvo_front_assets_data()); });
  if (!context) return 101;
  context->config.version = TALVO_PROBE_VERSION;
  context->package.version = *host::Semver::parse(TALVO_PROBE_VERSION);
  context->config.identifier = "com.kelmora.talvo.e2e.update";
  context->config.facilities["updater"] = {{"endpoints", {env("TALVO_E2E_UPDATE_ENDPOINT")}},
                                           {"pubkey", env("TALVO_E2E_UPDATE_PUBKEY")}};
  std::printf("%s\n",
              nlohmann::json{{"event", "started"}, {"version", TALVO_PROBE_VERSION}, {"pid", ::getpid()}}
                  .dump()
                  .c_str());
  std::fflush(stdout);
  auto app = talvo::make_builder(host::UpdaterOptions{"unknown", env("TALVO_E2E_UPDATE_CA")})
                 .build(std::move(*context), host::gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "error while building the application: %s\n", app.error().message.c_str());
    return 101;
  }
  return host::run(*app);
}
