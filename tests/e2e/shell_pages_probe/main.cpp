// A window program under the shell's own page rules: its URL opener (with its page script),
// its navigation rule (the web-guard facility) and its page permissions, on the GTK backend,
// showing the backend probe's test pages. Windows come from --window <json> ({"label", "page", "title",
// "width", "height"}); operations from standard input, one JSON object a line ({"id", "op": "eval" | "url",
// "label", "script"}). Page loads, page reports (the page command probe.report) and answers
// go to standard output as JSON lines.
//
// With --shell-hooks the windows also run under the shell's page integration: its page-load
// hook, its page commands (beside probe.report) and the dialog facility they use, with the
// shell's state records registered (an empty instance list); the op "auth_link" ({"label",
// "cloud", "secret"}) hands the shell's sign-in script to a window. The op "update_banner"
// ({"label"}) hands it the restart banner.
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "backend_probe_pages.hpp"
#include "hooks.hpp"
#include "host/app.hpp"
#include "host/embedded_asset_set.hpp"
#include "page_permissions.hpp"
#include "page_scripts.hpp"
#include "probe_io.hpp"
#include "state.hpp"
#include "update_check.hpp"
#include "web_guard.hpp"

using nlohmann::json;
using probe_io::print;

namespace {

host::Result<host::Window> open_window(host::App& app, const json& w) {
  auto b = app.window_builder(w.value("label", "main"), w.value("page", "index.html"));
  b.title(w.value("title", "Sonde shell"));
  b.inner_size(w.value("width", 600.0), w.value("height", 400.0));
  return b.build();
}

void run_op(host::App& app, const std::string& line) {
  const json op = json::parse(line, nullptr, false);
  if (!op.is_object()) return;
  json reply{{"event", "reply"}, {"id", op.value("id", json())}};
  auto window = app.get_window(op.value("label", ""));
  const std::string name = op.value("op", "");
  if (!window) {
    reply["ok"] = false;
    reply["error"] = "no window " + op.value("label", "");
  } else if (name == "eval") {
    auto done = window->eval(op.value("script", ""));
    reply["ok"] = bool(done);
    if (!done) reply["error"] = done.error().message;
  } else if (name == "auth_link") {
    // The secret is test input; the reply never repeats it.
    auto done = window->eval(talvo::auth_link_js(op.value("cloud", ""), op.value("secret", "")));
    reply["ok"] = bool(done);
  } else if (name == "update_banner") {
    // The restart banner the shell puts into every instance page after an update.
    reply["ok"] = bool(window->eval(talvo::update_banner_script()));
  } else if (name == "url") {
    auto url = window->url();
    reply["ok"] = bool(url);
    if (url) reply["value"] = *url;
  } else {
    reply["ok"] = false;
    reply["error"] = "unknown op " + name;
  }
  print(reply);
}

}  // namespace

int main(int argc, char** argv) {
  host::Context context;
  context.config.product_name = "Sonde shell";
  context.config.identifier = "com.kelmora.talvo.e2e.shellpages";
  context.config.version = "1.0.0";
  context.assets = std::make_shared<host::EmbeddedAssetSet>(backend_probe_pages_data());
  auto capability = talvo::resolve_capability();
  if (!capability) {
    print({{"event", "build-error"}, {"message", capability.error().message}});
    return 2;
  }
  context.capability = std::move(*capability);

  std::vector<json> windows;
  bool shell_hooks = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc)
      windows.push_back(json::parse(argv[++i], nullptr, false));
    if (std::strcmp(argv[i], "--shell-hooks") == 0) shell_hooks = true;
  }

  host::Builder builder;
  builder.plugin(host::opener_facility());
  builder.plugin(talvo::web_guard_facility());
  if (shell_hooks) builder.plugin(host::dialog_facility());
  builder
      .invoke_handler([shell_hooks](host::Invoke& call) {
        if (call.command() != "probe.report") return shell_hooks && talvo::handle_invoke(call);
        print({{"event", "report"}, {"label", call.window().label()}, {"data", call.args()}});
        call.resolve(true);
        return true;
      })
      .on_page_load([shell_hooks](host::Window& w, const host::PageLoadEvent& e) {
        print({{"event", "load"},
               {"label", w.label()},
               {"kind", e.kind == host::PageLoadEvent::Kind::started ? "started" : "finished"},
               {"url", e.url}});
        if (shell_hooks) talvo::handle_page_load(w, e);
      })
      .setup([windows, shell_hooks](host::App& app) -> host::Result<void> {
        if (shell_hooks) {
          app.manage(std::make_shared<talvo::Clouds>());
          app.manage(std::make_shared<talvo::DeepLinkState>());
        }
        for (const auto& w : windows) {
          auto made = open_window(app, w);
          if (!made) return made.error();
        }
        probe_io::serve_commands(app, run_op);
        print({{"event", "ready"}, {"pid", ::getpid()}});
        return {};
      });
  return probe_io::build_and_run(builder, std::move(context));
}
