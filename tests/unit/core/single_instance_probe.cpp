// A program with only the single-instance guard, for tests with real processes. The
// first copy prints "ready" and then one JSON line per second start it receives; a
// second copy hands its arguments over and ends with the guard's exit code.
//
// Lines on stdin control the first copy: "exhaust-fds" uses up its file descriptors
// (answered "exhausted"), "release-fds" gives them back ("released"). It runs until
// stdin closes.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/headless.hpp"

namespace {

// The fake environment, but a requested exit really ends the process.
class ProbeEnvironment final : public host::headless::FakeEnvironment {
 public:
  void exit_process(int code) override {
    std::fflush(stdout);
    std::_Exit(code);
  }
};

std::mutex out_mutex;

void say(const std::string& line) {
  std::lock_guard lock(out_mutex);
  std::cout << line << std::endl;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Opens descriptors under a lowered limit until none is left, as a busy process meets it.
class FdHog {
 public:
  void exhaust() {
    if (held_) return;
    held_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0;
    if (!held_) return;
    rlimit low = saved_;
    low.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fds_.push_back(fd);
  }
  void release() {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
    if (held_) setrlimit(RLIMIT_NOFILE, &saved_);
    held_ = false;
  }

 private:
  std::vector<int> fds_;
  rlimit saved_{};
  bool held_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  auto backend = std::make_unique<host::headless::HeadlessBackend>();
  auto environment = std::make_unique<ProbeEnvironment>();
  std::vector<std::string> args(argv, argv + argc);
  char cwd[4096];
  environment->set_process(args, getcwd(cwd, sizeof cwd) ? cwd : "");
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) {
    environment->set_runtime_dir(dir);
  } else if (auto dir = host::ProcessEnvironment().runtime_dir()) {
    environment->set_runtime_dir(*dir);  // the real process's rule, not the fake's scratch folder
  }
  auto* raw = backend.get();

  host::Builder builder;
  builder.plugin(host::single_instance_facility([](host::App&, std::vector<std::string> a, std::string wd) {
    nlohmann::json hex_args = nlohmann::json::array();
    for (const auto& s : a) hex_args.push_back(hex(s));
    const nlohmann::json line{{"args", a}, {"cwd", wd}, {"args_hex", hex_args}, {"cwd_hex", hex(wd)}};
    say(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }));
  host::Context context;
  const char* id = std::getenv("PROBE_ID");
  context.config.identifier = id ? id : "com.example.probe";
  auto app = builder.build(std::move(context), std::move(backend), std::move(environment));
  if (!app) {
    std::cerr << "build failed: " << app.error().message << std::endl;
    return 101;
  }
  // The headless loop runs set-up and returns; the loop below pumps what arrives later.
  host::run(app.value());
  say("ready");
  std::atomic<bool> closed{false};
  std::thread stdin_watch([&closed] {
    FdHog hog;
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "exhaust-fds") {
        hog.exhaust();
        say("exhausted");
      } else if (line == "release-fds") {
        hog.release();
        say("released");
      }
    }
    hog.release();
    closed = true;
  });
  while (!closed) {
    raw->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stdin_watch.join();
  return 0;
}
