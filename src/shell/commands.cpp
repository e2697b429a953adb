// The command table: each page command is a name, its argument struct and its handler.
#include <array>
#include <string_view>

#include "command_args.hpp"
#include "hooks.hpp"
#include "page_commands.hpp"

namespace talvo {
namespace {

// Whether a command may run without a calling window.
enum class Caller { any, window };

struct PageCommand {
  std::string_view name;
  // Each entry's run is an instantiation of the run template below, fixed at compile time.
  void (*run)(host::Invoke& call);
};

// Decodes the arguments, checks for a calling window where the command uses one, runs it.
template <class Args, void (*Handler)(host::Invoke&, const host::App&, const Args&), Caller caller>
void run(host::Invoke& call) {
  Args args;
  try {
    // A decoding failure of either kind is answered with reject_invalid_args, and the handler is
    // not run.
    args = call.args().get<Args>();
  } catch (const ArgumentError& e) {
    call.reject_invalid_args(e.what());
    return;
  } catch (const nlohmann::json::exception& e) {
    call.reject_invalid_args(e.what());
    return;
  }
  // The window check comes after decoding, so a malformed call is rejected as invalid arguments
  // first.
  if (caller == Caller::window && !call.window()) {
    call.reject("command " + call.command() + " needs a calling window");
    return;
  }
  Handler(call, call.app(), args);
}

// Lookup stops at the first matching name, so a name listed twice would only ever reach its first
// entry.
constexpr std::array kCommands{
    PageCommand{"open_oauth", run<OpenOAuthArgs, open_oauth, Caller::window>},
    PageCommand{"cancel_oauth_wait", run<NoArgs, cancel_oauth_wait, Caller::any>},
    PageCommand{"learn_cloud", run<LearnCloudArgs, learn_cloud, Caller::any>},
    PageCommand{"set_signed_in", run<SetSignedInArgs, set_signed_in, Caller::window>},
    PageCommand{"send_from_call", run<SendFromCallArgs, send_from_call, Caller::any>},
    PageCommand{"set_avatar_icon", run<SetAvatarIconArgs, set_avatar_icon, Caller::window>},
    PageCommand{"take_sso_return", run<NoArgs, take_sso_return, Caller::window>},
    PageCommand{"auth_link_dialog", run<AuthLinkDialogArgs, auth_link_dialog, Caller::any>},
    PageCommand{"toggle_mobile_view", run<NoArgs, toggle_mobile_view_command, Caller::window>},
};

}  // namespace

bool handle_invoke(host::Invoke& invoke) {
  // A linear scan comparing exact names; the first match runs.
  for (const auto& command : kCommands) {
    if (command.name != invoke.command()) continue;
    command.run(invoke);
    return true;
  }
  // No entry matched, so the invoke is not answered here.
  return false;
}

}  // namespace talvo
