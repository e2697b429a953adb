#include "update_check.hpp"

#include <cstdio>
#include <string_view>

#include "host/updater.hpp"
#include "json_literal.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo::scripts {
std::string_view update_banner();
}  // namespace talvo::scripts

namespace talvo {
namespace {

host::Result<void> update_once(const host::App& app) {
  const auto updater = HOST_TRY(host::Updater::from_app(app));
  const auto offered = HOST_TRY(updater.check());
  if (!offered) return {};
  // Patch releases are proposed; any other release, or a version that does not parse,
  // installs without asking.
  const host::Semver& running = app.package_info().version;
  const auto version = host::Semver::parse(offered->version);
  if (version && version->major == running.major && version->minor == running.minor) {
    host::MessageDialog question;
    question.title = "Talvo " + offered->version + " est disponible";
    question.message = offered->notes.value_or("");
    question.ok_cancel = {"Installer et redémarrer", "Plus tard"};
    const bool accepted = HOST_TRY(app.dialogs().show_blocking(std::move(question)));
    if (!accepted) return {};
  }
  HOST_TRY(updater.download_and_install(*offered));
  show_update_banner(app);
  // The links the program was started with were routed once: a sign-in secret is spent, an
  // OAuth or SSO return answered. The new program starts as from its icon.
  app.restart(host::Relaunch::program_only);
  return {};
}

}  // namespace

void maybe_check_for_update(const host::App& app) {
  const int64_t clock = app.clock().unix_seconds();
  const uint64_t now = clock < 0 ? 0 : static_cast<uint64_t>(clock);
  auto& last = process_values().last_update_check;
  const uint64_t previous = last.load();
  // A clock set back counts as no time passed.
  const uint64_t elapsed = now > previous ? now - previous : 0;
  if (elapsed < kUpdateCheckInterval) return;
  last.store(now);
  app.spawn([app] { run_startup_update(app); });
}

void run_startup_update(const host::App& app) {
  auto done = update_once(app);
  if (!done) std::fprintf(stderr, "updater: %s\n", done.error().message.c_str());
}

std::string update_banner_script() {
  std::string script(scripts::update_banner());
  const std::string_view slot = "BANNER_TEXT";
  script.replace(script.find(slot), slot.size(), json_string_literal(kBannerText));
  return script;
}

void show_update_banner(const host::App& app) {
  const std::string script = update_banner_script();
  for (auto& [label, window] : app.windows())
    if (cloud_index_from_label(label)) host::ignore_failure(window.eval(script));
  app.clock().sleep_for(kBannerWait);
}

}  // namespace talvo
