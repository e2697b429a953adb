// send_from_call: a message typed in the call window goes to the principal instance's page.
#include "page_commands.hpp"
#include "state.hpp"
#include "windows.hpp"

namespace talvo {

void send_from_call(host::Invoke& call, const host::App& app, const SendFromCallArgs& args) {
  const uint32_t principal = principal_index(app);
  auto window = instance_window(app, principal);
  if (!window) {
    call.resolve(nullptr);
    return;
  }
  // Handed over before the window comes forward, so its page may already be at it when the
  // user sees it. A window just opened (it was closed, or not opened since the principal
  // changed) has no page to take it yet: the message waits for that page.
  auto& links = app.state<DeepLinkState>();
  links.pending_calls.deliver_or_keep(links.ready, principal, *window, args.text);
  show_and_focus(*window);
  if (auto call_window = app.get_window(kCallLabel)) host::ignore_failure(call_window->hide());
  call.resolve(nullptr);
}

}  // namespace talvo
