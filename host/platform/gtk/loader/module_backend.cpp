// make_backend()'s backend: a stand-in that loads the GTK backend module (the rest of this
// folder, built as a shared module) the first time the toolkit is needed — in
// Backend::initialize — and from then on hands every call to it. What a second copy of the
// program asks before it hands over and ends is host::Environment's, not the backend's, so
// that copy never calls this and never loads GTK or WebKit.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "host/detail/core_link.hpp"
#include "host/gtk_backend.hpp"
#include "module_abi.hpp"
#include "renderer.hpp"

namespace host::gtk {
namespace {

Error load_failure(const char* why) {
  return error(ErrorKind::unavailable,
               std::string("cannot load the GTK backend: ") + (why ? why : "unknown reason"));
}

// The module is found by its file name along the program's run path: the module's build
// directory in the build tree, the install's library directory once installed.
Result<std::unique_ptr<Backend>> load_module() {
  // Global, as the toolkit's libraries are when a program links them: GTK looks some of
  // its own symbols up in the global scope (GtkBuilder's types named in UI files). Never
  // closed: the toolkit cannot be unloaded.
  void* module = ::dlopen(HOST_GTK_MODULE_FILE, RTLD_NOW | RTLD_GLOBAL);
  if (!module) return load_failure(::dlerror());
  ::dlerror();
  auto factory = reinterpret_cast<ModuleFactory>(::dlsym(module, kModuleFactorySymbol));
  if (!factory) return load_failure(::dlerror());
  std::unique_ptr<Backend> backend(factory());
  if (!backend) return load_failure("the module made no backend");
  return backend;
}

// Each capability of the backend is one line here, `return call(&Backend::name, arguments...);`.
class ModuleBackend final : public Backend {
 public:
  Result<void> initialize(CoreLink core) override { return call(&Backend::initialize, core); }

  int run(std::function<void()> on_ready) override {
    auto backend = real();
    if (!backend) {
      std::fprintf(stderr, "%s\n", backend.error().message.c_str());
      return 1;
    }
    return (*backend)->run(std::move(on_ready));
  }

  void post(std::function<void()> task) override { call(&Backend::post, std::move(task)); }
  void quit(int code) override { call(&Backend::quit, code); }
  void restart(std::vector<std::string> arguments) override { call(&Backend::restart, std::move(arguments)); }

  Result<std::unique_ptr<NativeWindow>> create_window(const std::shared_ptr<WindowCore>& window) override {
    return call(&Backend::create_window, window);
  }

  Result<void> set_menu(const Menu& bar) override { return call(&Backend::set_menu, bar); }
  void menu_item_changed(const MenuItem& item) override { call(&Backend::menu_item_changed, item); }

  Result<std::unique_ptr<NativeTray>> create_tray(const std::shared_ptr<TrayCore>& tray) override {
    return call(&Backend::create_tray, tray);
  }

  void show_dialog(const MessageDialog& dialog, std::function<void(bool)> on_answer) override {
    auto backend = real();
    if (!backend) {
      if (on_answer) on_answer(false);
      return;
    }
    (*backend)->show_dialog(dialog, std::move(on_answer));
  }

  Result<void> write_clipboard(const std::string& text) override {
    return call(&Backend::write_clipboard, text);
  }
  Result<void> open_url(const std::string& url) override { return call(&Backend::open_url, url); }
  Result<void> register_shortcut(const Shortcut& shortcut) override {
    return call(&Backend::register_shortcut, shortcut);
  }
  Result<void> unregister_shortcut(const Shortcut& shortcut) override {
    return call(&Backend::unregister_shortcut, shortcut);
  }
  Result<std::vector<Monitor>> monitors() override { return call(&Backend::monitors); }
  Result<PhysicalPosition> cursor_position() override { return call(&Backend::cursor_position); }

 private:
  // The one way a call reaches the module's backend, loading the module first. When it
  // cannot be loaded, a call that gives a Result gives the reason, and one that gives
  // nothing does nothing: without the toolkit there is nothing to do it with.
  template <class R, class... Params, class... Args>
  R call(R (Backend::*method)(Params...), Args&&... args) {
    auto backend = real();
    if (!backend) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return backend.error();
    }
    return ((*backend)->*method)(std::forward<Args>(args)...);
  }

  Backend* loaded() const { return loaded_.load(std::memory_order_acquire); }

  // The module's backend, loading the module on first use. Any thread may be first: the
  // single-instance listener posts from its own thread as soon as it listens, which can be
  // while the UI thread is still in initialize().
  Result<Backend*> real() {
    if (Backend* backend = loaded()) return backend;
    std::lock_guard lock(load_mutex_);
    if (Backend* backend = loaded()) return backend;
    if (failure_) return *failure_;
    auto made = load_module();
    if (!made) {
      failure_ = made.error();
      return *failure_;
    }
    owned_ = std::move(made).value();
    loaded_.store(owned_.get(), std::memory_order_release);
    return owned_.get();
  }

  std::mutex load_mutex_;
  std::optional<Error> failure_;  // a module that failed to load is not tried again
  std::unique_ptr<Backend> owned_;
  std::atomic<Backend*> loaded_{nullptr};
};

}  // namespace

std::unique_ptr<Backend> make_backend() {
  // Here, before the program has any thread (the single-instance listener, the task pool):
  // the choice is written into the environment. Without it the page still paints, only later.
  host::ignore_failure(choose_renderer());
  return std::make_unique<ModuleBackend>();
}

}  // namespace host::gtk
