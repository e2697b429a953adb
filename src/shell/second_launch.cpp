#include "hooks.hpp"
#include "windows.hpp"

namespace talvo {

// A second start hands over its arguments. A talvo link as the only argument goes to the link
// listener through the link-scheme facility; its route decides which window comes forward.
// Every other start brings the last active window forward.
void handle_second_instance(host::App& app, std::vector<std::string> args, std::string /*cwd*/) {
  app.deep_link().handle_cli_arguments(args);
  // Byte for byte: "TALVO://…" is routed above and also brings the window forward.
  if (args.size() == 2 && args[1].starts_with("talvo://")) return;
  if (auto window = last_active_window(app)) show_and_focus(*window);
}

}  // namespace talvo
