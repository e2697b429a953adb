// One window on host/ and the GTK backend showing the start-up page; prints "loaded" when
// the page has finished loading. The runner measures and then ends it.
#include <cstdio>

#include "host/app.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/gtk_backend.hpp"
#include "startup_page.hpp"

int main() {
  host::Context context;
  context.config.product_name = "Startup bench";
  context.config.identifier = "org.example.startupbench";
  context.assets = std::make_shared<host::EmbeddedAssetSet>(startup_page_data());

  host::Builder builder;
  builder
      .on_page_load([](host::Window&, const host::PageLoadEvent& e) {
        if (e.kind != host::PageLoadEvent::Kind::finished) return;
        std::printf("loaded %s\n", e.url.c_str());
        std::fflush(stdout);
      })
      .setup([](host::App& app) -> host::Result<void> {
        HOST_TRY(app.window_builder("main", "index.html").title("Démarrage").inner_size(800, 600).build());
        return {};
      });
  auto app = builder.build(std::move(context), host::gtk::make_backend());
  if (!app) {
    std::fprintf(stderr, "%s\n", app.error().message.c_str());
    return 1;
  }
  return host::run(app.value());
}
