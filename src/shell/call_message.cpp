// send_from_call: a message typed in the call window goes to the principal instance's page.
#include "page_commands.hpp"
#include "page_scripts.hpp"
#include "windows.hpp"

namespace talvo {

void send_from_call(host::Invoke& call, const host::App& app, const SendFromCallArgs& args) {
  auto window = principal_window(app);
  if (!window) {
    call.resolve(nullptr);
    return;
  }
  // At once, even when the window has just been opened.
  host::ignore_failure(window->eval(dispatch_event_js("talvo-call", args.text)));
  show_and_focus(*window);
  if (auto call_window = app.get_window(kCallLabel)) host::ignore_failure(call_window->hide());
  call.resolve(nullptr);
}

}  // namespace talvo
