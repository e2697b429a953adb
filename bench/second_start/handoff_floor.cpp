// The floor of a second start: the same single-instance handoff (host/core's guard and
// the link-scheme facility) in a program that loads no toolkit at all. Its figure,
// beside the real program's, tells how much of a second start is the handoff and how
// much is loading the GTK and WebKit libraries before main().
#include <condition_variable>
#include <deque>
#include <mutex>

#include "host/app.hpp"
#include "host/backend.hpp"
#include "host/detail/core_link.hpp"

namespace {

// A backend with no toolkit: run calls on_ready, then runs posted tasks on its own thread until
// quit; each window, menu, tray, clipboard, opener, shortcut and pointer request fails as
// unavailable.
class BareBackend final : public host::Backend {
 public:
  host::Result<void> initialize(host::CoreLink) override { return {}; }
  // Tasks run with the lock released, so a task can post or quit without deadlock; each wake
  // drains the whole queue, including tasks queued before quit, before quit_ is checked again.
  int run(std::function<void()> on_ready) override {
    on_ready();
    std::unique_lock lock(mutex_);
    while (!quit_) {
      // The predicate makes a spurious wake-up go back to waiting.
      wake_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
      while (!tasks_.empty()) {
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
      }
    }
    // code_ is the value passed to quit.
    return code_;
  }
  // May be called from any thread; a single notify suffices because only run waits.
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    wake_.notify_one();
  }
  void quit(int code) override {
    std::lock_guard lock(mutex_);
    quit_ = true;
    code_ = code;
    wake_.notify_one();
  }
  void restart(std::vector<std::string>) override {}
  host::Result<std::unique_ptr<host::NativeWindow>> create_window(
      const std::shared_ptr<host::WindowCore>&) override {
    return host::error(host::ErrorKind::unavailable, "no windows here");
  }
  host::Result<void> set_menu(const host::Menu&) override {
    return host::error(host::ErrorKind::unavailable, "no menus here");
  }
  void menu_item_changed(const host::MenuItem&) override {}
  host::Result<std::unique_ptr<host::NativeTray>> create_tray(
      const std::shared_ptr<host::TrayCore>&) override {
    return host::error(host::ErrorKind::unavailable, "no tray here");
  }
  // Answers no at once, on the caller's thread.
  void show_dialog(const host::MessageDialog&, std::function<void(bool)> on_answer) override {
    on_answer(false);
  }
  host::Result<void> write_clipboard(const std::string&) override {
    return host::error(host::ErrorKind::unavailable, "no clipboard here");
  }
  host::Result<void> open_url(const std::string&) override {
    return host::error(host::ErrorKind::unavailable, "no opener here");
  }
  host::Result<void> register_shortcut(const host::Shortcut&) override {
    return host::error(host::ErrorKind::unavailable, "no shortcuts here");
  }
  host::Result<void> unregister_shortcut(const host::Shortcut&) override {
    return host::error(host::ErrorKind::unavailable, "no shortcuts here");
  }
  // Succeeds with an empty list.
  host::Result<std::vector<host::Monitor>> monitors() override { return std::vector<host::Monitor>(); }
  host::Result<host::PhysicalPosition> cursor_position() override {
    return host::error(host::ErrorKind::unavailable, "no pointer here");
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  int code_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  host::Context context;
  context.config.product_name = "Plancher";
  context.config.identifier = "com.kelmora.talvo.bench.handoff";
  context.config.version = "1.0.0";
  // Registers the talvo scheme for the desktop under the deep-link facility, which the handoff
  // forwards arguments to.
  context.config.facilities[host::facility_names::deep_link] = {{"desktop", {{"schemes", {"talvo"}}}}};

  host::Builder builder;
  // On a second start, the first instance receives that start's arguments and passes them to the
  // deep-link facility; the third parameter is not used.
  builder.plugin(
      host::single_instance_facility([](host::App& app, std::vector<std::string> args, std::string) {
        app.deep_link().handle_cli_arguments(args);
      }));
  builder.plugin(host::deep_link_facility());
  // The environment gets every argv entry, program name included.
  auto app =
      builder.build(std::move(context), std::make_unique<BareBackend>(),
                    std::make_unique<host::ProcessEnvironment>(std::vector<std::string>(argv, argv + argc)));
  // 2 marks a failed build, apart from whatever code run returns.
  if (!app) return 2;
  return host::run(*app);
}
