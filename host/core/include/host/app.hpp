// The application: a cheap handle onto the running framework, and the builder that
// makes it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/clock.hpp"
#include "host/config.hpp"
#include "host/environment.hpp"
#include "host/facilities.hpp"
#include "host/facility.hpp"
#include "host/invoke.hpp"
#include "host/menu.hpp"
#include "host/result.hpp"
#include "host/tray.hpp"
#include "host/window.hpp"

namespace host {

class Backend;
struct AppCore;

// What a restart starts the program with: the arguments it was started with, or its own path
// alone (after an update, whatever the arguments asked for has been done once already).
enum class Relaunch { same_arguments, program_only };

using MenuEventListener = std::function<void(App&, const std::string& id)>;
using PageLoadHook = std::function<void(Window&, const PageLoadEvent&)>;
using SetupRoutine = std::function<Result<void>(App&)>;
using WindowEventListener = std::function<void(Window&, const WindowEvent&)>;

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // State registry, fetched by type. A second value of a type already managed is
  // refused (false) and the first one stays.
  template <class T>
  bool manage(T value) {
    return manage_erased(typeid(T), std::make_shared<T>(std::move(value)));
  }
  // For records that cannot move (they hold their own locks).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    return manage_erased(typeid(T), std::move(value));
  }
  template <class T>
  T* try_state() const {
    return static_cast<T*>(state_erased(typeid(T)).get());
  }
  template <class T>
  T& state() const {
    return *try_state<T>();
  }

  std::optional<Window> get_window(std::string_view label) const;
  std::map<std::string, Window> windows() const;
  WindowBuilder window_builder(std::string label, std::string page) const;

  // Installs the application-wide menu bar, shown by every window without a menu of
  // its own (a window made without a menu bar shows none), once it passes validate_menu
  // (its accelerators included); hands back the bar installed before.
  Result<std::optional<Menu>> set_menu(Menu bar);
  std::optional<Menu> menu() const;  // with the marks as they are now
  // The tray's menu is checked as set_menu checks a bar. ErrorKind::unavailable: the
  // desktop has no notification area to reach (no session bus, or a silent one).
  Result<TrayIcon> create_tray(TraySpec spec);
  // The mark of the check item with this id, in the bar or a tray menu (not_found: none).
  // The host flips it before menu listeners hear the click.
  Result<bool> menu_item_checked(const std::string& id) const;
  Result<void> set_menu_item_checked(const std::string& id, bool checked);
  // The text of every plain or check item with this id, in the bar and the tray menus.
  Result<void> set_menu_item_text(const std::string& id, std::string text);

  // Hands an event to the pages listening to it: in every window, or in the one labelled
  // (not_found: no such window). Pages listen through shellBridge.listen.
  void emit(const std::string& event, const nlohmann::json& payload) const;
  Result<void> emit_to(const std::string& label, const std::string& event,
                       const nlohmann::json& payload) const;

  // The screen: every monitor, the primary one first, and the pointer's place.
  Result<std::vector<Monitor>> monitors() const;
  Result<PhysicalPosition> cursor_position() const;

  Opener opener() const;
  Clipboard clipboard() const;
  DeepLinks deep_link() const;
  Dialogs dialogs() const;
  GlobalShortcuts global_shortcuts() const;

  void post(std::function<void()> task) const;   // onto the UI thread
  void spawn(std::function<void()> task) const;  // onto the task runtime
  bool is_ui_thread() const;

  void exit(int code) const;  // clean-up, then the process ends with the code
  void restart(Relaunch with = Relaunch::same_arguments) const;

  const Context& context() const;
  const AppConfig& config() const;
  const PackageInfo& package_info() const;
  const Clock& clock() const;
  Result<std::filesystem::path> roaming_data_dir() const;
  Result<std::filesystem::path> local_data_dir() const;

  const std::shared_ptr<AppCore>& core() const { return core_; }

 private:
  bool manage_erased(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> state_erased(std::type_index type) const;
  std::shared_ptr<AppCore> core_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Facility> facility);
  Builder& invoke_handler(InvokeHandler handler);  // replaces the default (which knows no command)
  Builder& on_menu_event(MenuEventListener listener);
  Builder& on_page_load(PageLoadHook hook);
  Builder& setup(SetupRoutine routine);
  Builder& on_window_event(WindowEventListener listener);

  // What was registered, in order: "facility:<name>", "invoke-handler", "menu-event",
  // "page-load", "setup", "window-event".
  const std::vector<std::string>& registrations() const;

  // Creates the window manager and the event loop and runs each facility's set-up
  // step in order. A second copy of the program ends here. The environment is the real
  // process unless a test gives its own.
  Result<App> build(Context context, std::unique_ptr<Backend> backend,
                    std::unique_ptr<Environment> environment = process_environment());

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Runs the event loop until the application exits; setup runs once when the loop is
// ready. Gives the exit code.
int run(App& app);

}  // namespace host
