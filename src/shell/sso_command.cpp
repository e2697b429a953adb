// take_sso_return: the page is ready for sign-in returns and takes the one kept for it.
#include "page_commands.hpp"
#include "sso_returns.hpp"
#include "state.hpp"

namespace talvo {

void take_sso_return(host::Invoke& call, const host::App& app, const NoArgs& /*args*/) {
  const std::string& label = call.window().label();
  auto payload =
      app.state<DeepLinkState>().sso.with([&](SsoPart& sso) { return take_sso_return_for(sso, label); });
  if (payload) {
    call.resolve(std::move(*payload));
  } else {
    call.resolve(nullptr);
  }
}

}  // namespace talvo
