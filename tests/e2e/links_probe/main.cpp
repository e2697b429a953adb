// A small program on the host API with the single-instance guard and the link-scheme
// facility for "talvo", for the end-to-end tests and the second-start benchmark. The first
// copy prints, as JSON lines on stdout, the links it started with, every second start
// (arguments and working directory) and every link announced to its listener. A later
// copy hands its arguments to the first one and ends with 0.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/gtk_backend.hpp"
#include "probe_io.hpp"

namespace {

using probe_io::print;

}  // namespace

int main() {
  host::Context context;
  context.config.product_name = "Sonde";
  context.config.identifier = "com.kelmora.talvo.e2e.links";
  context.config.version = "1.0.0";
  context.config.facilities[host::facility_names::deep_link] = {{"desktop", {{"schemes", {"talvo"}}}}};

  host::Builder builder;
  builder.plugin(
      host::single_instance_facility([](host::App& app, std::vector<std::string> args, std::string cwd) {
        print({{"event", "second-start"}, {"args", args}, {"cwd", cwd}});
        app.deep_link().handle_cli_arguments(args);
      }));
  builder.plugin(host::deep_link_facility());
  builder.setup([](host::App& app) -> host::Result<void> {
    app.deep_link().on_open_urls([](const std::vector<std::string>& urls) {
      print({{"event", "open-urls"}, {"urls", urls}});
    });
    auto current = app.deep_link().get_current();
    nlohmann::json links = nullptr;
    if (current && *current) links = **current;
    print({{"event", "ready"}, {"current", links}});
    return {};
  });
  return probe_io::build_and_run(builder, std::move(context));
}
