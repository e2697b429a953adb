// open_oauth and cancel_oauth_wait: one consent page at a time, remembered with the window
// that waits for its answer.
#include <optional>
#include <string>

#include "host/url.hpp"
#include "page_commands.hpp"
#include "state.hpp"

namespace talvo {

bool oauth_wait_over(std::chrono::steady_clock::time_point since, std::chrono::steady_clock::time_point now) {
  if (now <= since) return false;
  return std::chrono::duration_cast<std::chrono::seconds>(now - since) >= kOAuthWaitLimit;
}

void open_oauth(host::Invoke& call, const host::App& app, const OpenOAuthArgs& args) {
  const auto parsed = host::url::parse(args.url);
  if (!parsed || parsed->scheme() != "https") {
    call.reject(kOAuthAddressRefused);
    return;
  }
  const std::string& label = call.window().label();
  // The opener runs under the lock, so two windows cannot both pass the test.
  auto refusal = app.state<DeepLinkState>().pending_oauth.with(
      [&](std::optional<PendingOAuth>& pending) -> std::optional<std::string> {
        if (pending && pending->label != label && !oauth_wait_over(pending->since, app.clock().steady_now()))
          return std::string(kOAuthBusyElsewhere);
        // The address goes to the browser exactly as the page wrote it.
        auto opened = app.opener().open_url(args.url);
        if (!opened.ok()) return opened.error().message;
        pending = PendingOAuth{label, app.clock().steady_now()};
        return std::nullopt;
      });
  if (refusal) {
    call.reject(std::move(*refusal));
  } else {
    call.resolve(nullptr);
  }
}

void cancel_oauth_wait(host::Invoke& call, const host::App& app, const NoArgs& /*args*/) {
  app.state<DeepLinkState>().pending_oauth.set(std::nullopt);
  call.resolve(nullptr);
}

}  // namespace talvo
