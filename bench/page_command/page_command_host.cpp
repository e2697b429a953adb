// The shell's page command path in a real GTK program: the bench page calls take_sso_return
// through shellBridge.invoke, answered by the shell's own invoke handler; the page's figures
// are printed as one JSON line and the program ends.
#include <cstdio>
#include <string>

#include "hooks.hpp"
#include "host/app.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/gtk_backend.hpp"
#include "page_command_page.hpp"
#include "state.hpp"

int main(int argc, char** argv) {
  const std::string count = argc > 1 ? argv[1] : "10000";
  host::Context context;
  context.config.product_name = "Page command bench";
  context.config.identifier = "org.example.pagecommandbench";
  context.assets = std::make_shared<host::EmbeddedAssetSet>(page_command_page_data());

  host::Builder builder;
  builder
      .invoke_handler([](host::Invoke& call) {
        if (call.command() != "bench_report") return talvo::handle_invoke(call);
        std::printf("%s\n", call.args().dump().c_str());
        std::fflush(stdout);
        call.resolve(nullptr);
        call.app().exit(0);
        return true;
      })
      .setup([count](host::App& app) -> host::Result<void> {
        app.manage(std::make_shared<talvo::Clouds>());
        app.manage(std::make_shared<talvo::DeepLinkState>());
        HOST_TRY(app.window_builder("main", "index.html?count=" + count).title("Commande de page").build());
        return {};
      });
  auto app = builder.build(std::move(context), host::gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().message.c_str());
    return 1;
  }
  return host::run(app.value());
}
