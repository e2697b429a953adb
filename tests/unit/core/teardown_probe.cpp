// The framework let go of while something still runs on another thread, as when the program
// quits with work in flight. Ends 0 when the core's end broke nothing; a sanitizer report, an
// abort or another code otherwise.
//
//   teardown_probe task       a task holds the last handle of the application: it finishes
//                             after the program has exited and let go of its own
//   teardown_probe handover   a second start is being handed over by the single-instance
//                             listener while the program lets go of the application
//   teardown_probe second DIR the second start itself (run by "handover")
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/app.hpp"
#include "host/headless.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // for what must happen; a busy machine is slow
// After the core's last handle went: long enough for a fault on the thread that let it go
// (a destructor joining itself, a lock taken in freed memory) to show.
constexpr auto kAftermath = 200ms;
constexpr char kIdentifier[] = "com.example.teardown";

int fail(const char* why) {
  std::fprintf(stderr, "teardown_probe: %s\n", why);
  return 2;
}

// One side waits for the other to get somewhere. Raised under its lock, so that a waiter that
// goes on and lets it go has nothing left of it in use.
class Signal {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  bool wait(std::chrono::milliseconds patience = kPatience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// The last handle is gone once the weak one has expired.
bool wait_until_gone(const std::weak_ptr<host::AppCore>& core) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!core.expired()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(kAftermath);
  return true;
}

host::Context context() {
  host::Context c;
  c.config.identifier = kIdentifier;
  return c;
}

// The application's handle a task holds, let go of first when the task is done with; then it
// says so. Nothing else in the probe refers to the core then, so that once it is destroyed its
// memory is freed and a later use shows.
struct LastHandle {
  std::optional<host::App> app;
  Signal* gone;
  ~LastHandle() {
    app.reset();
    gone->raise();
  }
};

int task_outlives_the_program() {
  Signal running, let_go, gone;
  std::optional<host::App> app;
  {
    auto built = host::Builder().build(context(), std::make_unique<host::headless::HeadlessBackend>(),
                                       std::make_unique<host::headless::FakeEnvironment>());
    if (!built) return fail(built.error().message.c_str());
    app.emplace(built.value());
  }
  host::run(*app);
  auto held = std::make_shared<LastHandle>();
  held->app.emplace(*app);
  held->gone = &gone;
  app->spawn([held = std::move(held), &running, &let_go] {
    running.raise();
    let_go.wait();
  });
  if (!running.wait()) return fail("the task never ran");
  // The program quits and lets go of the application while the task still runs: the task's
  // handle is the last one, and goes on its worker when the task returns.
  app->exit(0);
  app.reset();
  let_go.raise();
  if (!gone.wait()) return fail("the task never let go of the application");
  std::this_thread::sleep_for(kAftermath);
  return 0;
}

// The headless backend, with the post of a second start from the single-instance listener
// held until the program is letting go of the application.
class HeldBackend final : public host::headless::HeadlessBackend {
 public:
  HeldBackend(Signal& posting, Signal& dropping) : posting_(posting), dropping_(dropping) {}
  void post(std::function<void()> task) override {
    if (std::this_thread::get_id() != ui_ && !held_.exchange(true)) {
      posting_.raise();
      dropping_.wait();
      std::this_thread::sleep_for(20ms);  // the program's own handle goes meanwhile
    }
    HeadlessBackend::post(std::move(task));
  }

 private:
  const std::thread::id ui_ = std::this_thread::get_id();
  std::atomic<bool> held_{false};
  Signal& posting_;
  Signal& dropping_;
};

// The real process's exit, for the second start.
class ExitingEnvironment final : public host::headless::FakeEnvironment {
 public:
  void exit_process(int code) override {
    std::fflush(stdout);
    std::_Exit(code);
  }
};

std::unique_ptr<host::headless::FakeEnvironment> environment_in(const std::string& runtime_dir, bool exiting,
                                                                const char* program) {
  std::unique_ptr<host::headless::FakeEnvironment> env;
  if (exiting)
    env = std::make_unique<ExitingEnvironment>();
  else
    env = std::make_unique<host::headless::FakeEnvironment>();
  env->set_runtime_dir(runtime_dir);
  env->set_process({program, "talvo://tasks"}, "/");
  return env;
}

int second_start(const char* program, const std::string& runtime_dir) {
  host::Builder builder;
  builder.plugin(host::single_instance_facility([](host::App&, std::vector<std::string>, std::string) {}));
  auto built = builder.build(context(), std::make_unique<host::headless::HeadlessBackend>(),
                             environment_in(runtime_dir, true, program));
  // Handed over, the process has ended already; here it did not.
  return built ? fail("the second start found no running copy") : 101;
}

int handover_while_the_program_ends(const char* program) {
  char pattern[] = "/tmp/teardown-XXXXXX";
  if (!::mkdtemp(pattern)) return fail("no runtime directory");
  const std::string runtime_dir = pattern;
  Signal posting, dropping;
  std::optional<host::App> app;
  {
    host::Builder builder;
    builder.plugin(host::single_instance_facility([](host::App&, std::vector<std::string>, std::string) {}));
    auto built = builder.build(context(), std::make_unique<HeldBackend>(posting, dropping),
                               environment_in(runtime_dir, false, program));
    if (!built) return fail(built.error().message.c_str());
    app.emplace(built.value());
  }
  host::run(*app);
  const std::weak_ptr<host::AppCore> core = app->core();

  pid_t second = 0;
  char* argv[] = {const_cast<char*>(program), const_cast<char*>("second"), pattern, nullptr};
  if (::posix_spawn(&second, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
    return fail("cannot start again");
  if (!posting.wait()) return fail("the second start was never handed over");
  // The program quits while the listener hands the second start over.
  app->exit(0);
  dropping.raise();
  app.reset();
  if (!wait_until_gone(core)) return fail("the listener never let go of the application");

  int status = 0;
  ::waitpid(second, &status, 0);
  std::filesystem::remove_all(runtime_dir);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the second start did not end with 0");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "task") return task_outlives_the_program();
  if (mode == "handover") return handover_while_the_program_ends(argv[0]);
  if (mode == "second" && argc > 2) return second_start(argv[0], argv[2]);
  std::fprintf(stderr, "usage: teardown_probe task | handover\n");
  return 64;
}
