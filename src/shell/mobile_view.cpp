#include "mobile_view.hpp"

#include "page_commands.hpp"

namespace talvo {

// The phone format is not built yet: the window keeps its size.
void toggle_mobile_view(const host::App& /*app*/, host::Window& /*window*/) {}

void toggle_mobile_view_command(host::Invoke& call, const host::App& app, const NoArgs& /*args*/) {
  host::Window window = call.window();
  toggle_mobile_view(app, window);
  call.resolve(nullptr);
}

}  // namespace talvo
