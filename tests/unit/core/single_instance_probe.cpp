// A program with only the single-instance guard, for tests with real processes. The
// first copy prints "ready" and then one JSON line per second start it receives; a
// second copy hands its arguments over and ends with the guard's exit code.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/headless.hpp"

namespace {

// The headless backend, but a requested exit really ends the process.
class ProbeBackend final : public host::headless::HeadlessBackend {
 public:
  void exit_process(int code) override {
    std::fflush(stdout);
    std::_Exit(code);
  }
};

}  // namespace

int main(int argc, char** argv) {
  auto backend = std::make_unique<ProbeBackend>();
  std::vector<std::string> args(argv, argv + argc);
  char cwd[4096];
  backend->set_process(args, getcwd(cwd, sizeof cwd) ? cwd : "");
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) backend->set_runtime_dir(dir);
  auto* raw = backend.get();

  host::Builder builder;
  builder.plugin(host::single_instance_facility([](host::App&, std::vector<std::string> a, std::string wd) {
    std::cout << nlohmann::json{{"args", a}, {"cwd", wd}}.dump() << std::endl;
  }));
  host::Context context;
  const char* id = std::getenv("PROBE_ID");
  context.config.identifier = id ? id : "com.example.probe";
  auto app = builder.build(std::move(context), std::move(backend));
  if (!app) {
    std::cerr << "build failed: " << app.error().message << std::endl;
    return 101;
  }
  std::cout << "ready" << std::endl;
  // Runs until stdin closes.
  std::atomic<bool> closed{false};
  std::thread stdin_watch([&closed] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    closed = true;
  });
  while (!closed) {
    raw->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stdin_watch.join();
  return 0;
}
