// The framework's shared state behind the App handle, seen by the core's own code only:
// backends reach it through CoreLink (core_link.hpp), the program through App.
#pragma once

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/backend.hpp"
#include "host/detail/event_queue.hpp"
#include "host/detail/page_listeners.hpp"
#include "host/detail/page_resources.hpp"
#include "host/detail/window_core.hpp"
#include "host/environment.hpp"
#include "host/task_runtime.hpp"

namespace host {

class Facility;

// The answer a task waits for while a dialog is shown on the UI thread; given once.
// The waiting worker counts as blocked until the answer is given, so that tests driving
// the UI thread know it is about to run again.
struct BlockingAnswer {
  explicit BlockingAnswer(TaskRuntime& tasks) : tasks(tasks) {}
  TaskRuntime& tasks;
  std::promise<bool> promise;
  std::atomic<bool> given{false};
  void give(bool value) {
    if (given.exchange(true)) return;
    tasks.blocked(-1);
    promise.set_value(value);
  }
};

struct AppCore : std::enable_shared_from_this<AppCore> {
  explicit AppCore(std::unique_ptr<Environment> environment) : environment_(std::move(environment)) {}

  // The process around the program (arguments, directories, clock, ending at once): what
  // facilities and backends ask, never the backend. Any thread.
  Environment& environment() const { return *environment_; }

 private:
  // First, so that it outlives everything below, which may still ask it while going.
  const std::unique_ptr<Environment> environment_;

 public:
  Context context;
  std::unique_ptr<Backend> backend;
  std::vector<std::unique_ptr<Facility>> facilities;
  std::map<std::string, FacilityCommand> facility_commands;
  InvokeHandler invoke_handler;
  std::vector<MenuEventListener> menu_listeners;
  PageLoadHook page_load_hook;
  SetupRoutine setup_routine;
  std::vector<WindowEventListener> window_listeners;
  TaskRuntime tasks{2};
  std::thread::id ui_thread;
  std::atomic<bool> setup_done{false};
  // Every event from outside goes through here (see event_queue.hpp); opened once set-up
  // has finished, muted when the application ends.
  EventQueue events;

  // What pages registered and made through the bridge, dropped with their page.
  PageListeners page_listeners;
  PageResources page_resources;
  void drop_page(const std::string& label);

  mutable std::mutex state_mutex;
  std::map<std::type_index, std::shared_ptr<void>> states;

  mutable std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowCore>> windows;

  mutable std::mutex menu_mutex;
  std::optional<Menu> app_menu;
  // The page's menu that is the bar now, if one is (commands/menu_commands.cpp); any other
  // install of a bar ends it.
  std::weak_ptr<PageResource> installed_page_menu;
  // The windows' own bars (Window::set_menu), by label; and the page's menu that is its
  // window's own bar, while it is: it goes with its page, and the window shows the
  // application's bar again. Any other install of the window's bar ends it.
  std::map<std::string, Menu> window_menus;
  std::map<std::string, std::weak_ptr<PageResource>> page_window_menus;
  std::vector<std::shared_ptr<TrayCore>> trays;

  // A task waits on a dialog: its answer is "no" if the application quits first, so no
  // worker is left waiting for a loop that no longer runs.
  std::shared_ptr<BlockingAnswer> wait_for_answer();
  void release_blocking();

  // The activation token of the last second start: used by the next show/focus.
  void set_activation_token(std::string token);
  std::optional<std::string> take_activation_token();

  // From any thread: fn runs on the UI thread as an event from outside, in turn with the
  // others (event_queue.hpp).
  void deliver_event(std::function<void()> fn);

  App handle() { return App(shared_from_this()); }
  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread; }
  Facility* find_facility(std::string_view name) const;

  // Runs fn on the UI thread: at once when already there, else posted and waited for.
  template <class Fn>
  auto on_ui(Fn fn) -> decltype(fn());

  // --- reported by backends, on the UI thread, from inside an event of `events` ---
  void emit_window_event(const std::shared_ptr<WindowCore>& window, const WindowEvent& event);
  void emit_page_load(const std::shared_ptr<WindowCore>& window, const PageLoadEvent& event);
  // A menu bar or tray menu item was chosen, as the backend shows it; a check item's mark
  // is flipped here first, and the predefined quit item ends the application here.
  void menu_item_activated(const MenuItem& item);
  // The mark of the check items with this id in the installed bars and tray menus (one id,
  // one mark): read from any thread; set on the UI thread, which tells the backend (false
  // when no check item has the id).
  std::optional<bool> check_mark(const std::string& id) const;
  bool set_check_mark(const std::string& id, bool checked);
  // The same for an item's text (plain and check items); false when no item has the id.
  bool set_item_text(const std::string& id, const std::string& text);
  void emit_tray_event(const std::shared_ptr<TrayCore>& tray, const TrayEvent& event);
  void emit_shortcut(const Shortcut& shortcut, ShortcutState state);
  // Asked before every navigation, top level and sub-frames.
  bool allows_navigation(const std::shared_ptr<WindowCore>& window, std::string_view url);
  // A page called the bridge. origin: the calling frame's origin.
  void handle_page_call(const std::shared_ptr<WindowCore>& window, std::string_view origin, bool top_frame,
                        std::string command, nlohmann::json args, Responder responder);
  // The scripts a window's page gets at document start: the framework's, the facilities',
  // then its own.
  std::vector<std::string> page_scripts_for(const WindowCore& window) const;
  // The backend tells that a window is gone: it leaves the registry at once, then listeners
  // hear it as an event.
  void window_destroyed(const std::shared_ptr<WindowCore>& window);
  // Called by the backend when a close request was not refused.
  bool close_requested(const std::shared_ptr<WindowCore>& window);

 private:
  std::mutex blocking_mutex_;
  std::vector<std::weak_ptr<BlockingAnswer>> blocking_;
  std::mutex token_mutex_;
  std::optional<std::string> activation_token_;
};

template <class Fn>
auto AppCore::on_ui(Fn fn) -> decltype(fn()) {
  using R = decltype(fn());
  if (on_ui_thread() || ui_thread == std::thread::id()) return fn();
  auto done = std::make_shared<std::promise<R>>();
  auto future = done->get_future();
  backend->post([fn = std::move(fn), done]() mutable {
    if constexpr (std::is_void_v<R>) {
      fn();
      done->set_value();
    } else {
      done->set_value(fn());
    }
  });
  return future.get();
}

}  // namespace host
