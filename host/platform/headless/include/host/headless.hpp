// An in-memory backend: the whole host API without a display, driven by tests. It
// records what the program did and offers controls that stand for the user and the
// system. It fails where the real backend would (destroyed windows, duplicate labels,
// missing facilities) so that tests see the program's real behaviour.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/backend.hpp"
#include "host/detail/core_link.hpp"
#include "host/environment.hpp"
#include "host/local_origin.hpp"
#include "host/window.hpp"

namespace host {}

namespace host::headless {

class FakeClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override;
  int64_t unix_seconds() const override;
  void sleep_for(std::chrono::milliseconds duration) const override;  // advances at once
  void advance(std::chrono::milliseconds by);
  void set_unix_seconds(int64_t seconds);
  std::chrono::milliseconds slept() const;

 private:
  mutable std::mutex mutex_;
  mutable std::chrono::milliseconds elapsed_{0};
  mutable std::chrono::milliseconds slept_{0};
  int64_t unix_base_ = 1'800'000'000;
};

// The process as a test sets it up: arguments and working directory, base and runtime
// directories (at first in a private scratch folder, removed with it), a fake clock, and an
// exit that is recorded instead of ending the process.
class FakeEnvironment : public Environment {
 public:
  FakeEnvironment();
  ~FakeEnvironment() override;

  // --- Environment ---
  std::vector<std::string> process_arguments() const override { return args_; }
  std::string current_dir() const override { return cwd_; }
  Result<std::filesystem::path> base_dir(DataDir kind) const override;
  Result<std::filesystem::path> runtime_dir() const override { return runtime_dir_; }
  Result<std::filesystem::path> home_dir() const override { return scratch_ / "home"; }
  std::optional<std::string> variable(const std::string& name) const override;
  const Clock& clock() const override { return clock_; }
  // At first a path in the scratch folder where no file is.
  Result<std::filesystem::path> executable_path() const override { return executable_; }
  void exit_process(int code) override;  // the first code stands

  // --- set-up before building ---
  void set_process(std::vector<std::string> args, std::string cwd);
  // A data directory base (none: cannot be resolved).
  void set_base_dir(DataDir kind, std::optional<std::filesystem::path> dir);
  void set_runtime_dir(std::filesystem::path dir);
  void set_executable_path(std::filesystem::path path) { executable_ = std::move(path); }
  // An environment variable (none: unset); the fake starts with none.
  void set_variable(const std::string& name, std::optional<std::string> value);
  FakeClock& fake_clock() { return clock_; }

  // --- what the program did ---
  std::optional<int> exit_code() const { return exit_code_; }

 private:
  FakeClock clock_;
  std::vector<std::string> args_{"/usr/bin/talvo"};
  std::string cwd_ = "/";
  std::map<DataDir, std::optional<std::filesystem::path>> base_dirs_;
  std::filesystem::path runtime_dir_;
  std::filesystem::path executable_;
  std::map<std::string, std::string> variables_;
  std::filesystem::path scratch_;  // a private directory removed with the environment
  std::optional<int> exit_code_;
};

// What a window became.
struct WindowRecord {
  std::string label;
  WindowSpec spec;
  std::string title;
  bool visible = false;
  bool focused = false;
  bool destroyed = false;
  bool devtools_open = false;
  PhysicalSize inner;
  PhysicalPosition position;
  double scale_factor = 1.0;
  std::optional<Icon> icon;
  std::string url;
  std::vector<std::string> page_scripts;                                // run at every document start
  std::vector<std::string> evaluated;                                   // scripts handed over, in order
  int shown = 0;                                                        // show() calls
  int focus_requests = 0;                                               // set_focus() calls
  int drags = 0;                                                        // window drags the page started
  std::vector<std::pair<Menu, std::optional<LogicalPosition>>> popups;  // pop-up menus shown
  std::optional<Menu> own_menu;  // its own menu bar, shown instead of the application's
  bool maximized = false;
  bool minimized = false;   // set by a test: the user did it
  bool fullscreen = false;  // set by a test
  Theme theme = Theme::light;
  // "show", "hide", "focus" and "eval", in the order the program asked for them.
  std::vector<std::string> operations;
};

struct DialogRecord {
  MessageDialog dialog;
  std::function<void(bool)> on_answer;
  bool answered = false;
};

struct Answer {
  bool done = false;
  bool ok = false;
  nlohmann::json value;  // the resolved value, or the rejection text
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // --- Backend ---
  Result<void> initialize(CoreLink core) override;
  int run(std::function<void()> on_ready) override;
  void post(std::function<void()> task) override;
  void quit(int code) override;
  void restart(std::vector<std::string> arguments) override;
  Result<std::unique_ptr<NativeWindow>> create_window(const std::shared_ptr<WindowCore>& window) override;
  Result<void> set_menu(const Menu& bar) override;
  void menu_item_changed(const MenuItem& item) override;
  Result<std::unique_ptr<NativeTray>> create_tray(const std::shared_ptr<TrayCore>& tray) override;
  void show_dialog(const MessageDialog& dialog, std::function<void(bool)> on_answer) override;
  Result<void> write_clipboard(const std::string& text) override;
  Result<void> open_url(const std::string& url) override;
  Result<void> register_shortcut(const Shortcut& shortcut) override;
  Result<void> unregister_shortcut(const Shortcut& shortcut) override;
  Result<std::vector<Monitor>> monitors() override { return monitors_; }
  Result<PhysicalPosition> cursor_position() override { return cursor_; }

  // --- set-up before building (the process itself: FakeEnvironment) ---
  // The next creation of this kind fails: "window", "menu-install" (the application's bar
  // or a window's own), "tray", "session-bus" (the next tray finds no notification area:
  // ErrorKind::unavailable), "clipboard", "open-url", "shortcut" (held by another program);
  // or the next question for a window's monitor: "monitor".
  void fail_next(const std::string& what);
  void add_monitor(Monitor monitor);  // the first one is the primary

  // --- the user and the system ---
  // Runs posted work until nothing is left (waiting for task threads that are not
  // blocked on a dialog).
  void pump();
  void page_load(const std::string& label, PageLoadEvent::Kind kind, std::optional<std::string> url = {});
  void load_page(const std::string& label);  // started, then finished
  void focus(const std::string& label, bool gained);
  void resize(const std::string& label, PhysicalSize size, std::optional<double> scale = {});
  void move(const std::string& label, PhysicalPosition position);
  void move_cursor(PhysicalPosition position) { cursor_ = position; }
  // The user closes the window: the hooks may refuse; otherwise it is destroyed.
  void request_close(const std::string& label);
  void set_url(const std::string& label, std::string url);
  // A navigation the page starts; tells whether the filter let it happen.
  bool navigate(const std::string& label, const std::string& url);
  // A click on the menu bar's, a window's own bar's, a tray menu's or a window's last
  // pop-up menu's item with this id. False if none.
  bool click_menu(const std::string& id);
  // The same, for the item showing this text (predefined items have no id).
  bool click_menu_text(const std::string& text);
  // Keys typed into the window: the enabled item of the bar it shows whose accelerator
  // reads as this one (host::parse_accelerator) is chosen, as a bar's accelerator group does.
  // False when none is: the keys go to the page. A window made without a bar takes none.
  bool type_accelerator(const std::string& label, const std::string& accelerator);
  void tray_event(const TrayEvent& event);
  // A system-wide key press: reaches the program only while registered.
  void press_shortcut(const Shortcut& shortcut, ShortcutState state = ShortcutState::pressed);
  void answer_dialog(size_t index, bool first_button);
  // A page's bridge call; the answer fills in once the command answers.
  std::shared_ptr<Answer> invoke(const std::string& label, const std::string& command, nlohmann::json args,
                                 std::string origin = kLocalOrigin, bool top_frame = true);
  // invoke, then pump until answered.
  Answer call(const std::string& label, const std::string& command,
              nlohmann::json args = nlohmann::json::object());

  // --- what the program did ---
  WindowRecord* window(const std::string& label);  // the open window with this label
  std::vector<WindowRecord*> all_windows();        // also destroyed ones, in creation order
  std::vector<DialogRecord>& dialogs() { return dialogs_; }
  std::vector<DialogRecord*> pending_dialogs();
  const std::optional<Menu>& installed_menu() const { return menu_; }
  // The bar a window shows: its own, else the application's (none: no such window, or one
  // made without a menu bar).
  const std::optional<Menu>& shown_menu(const std::string& label);
  int menu_installs() const { return menu_installs_; }
  std::vector<std::shared_ptr<TrayCore>> trays() const { return trays_; }
  // What the program changed on its trays after creating them: "menu", "tooltip", "icon",
  // "title", "shown", "hidden", "left-click". A removed tray has no native object left.
  const std::vector<std::string>& tray_changes() const { return tray_changes_; }
  const std::optional<std::string>& clipboard_text() const { return clipboard_; }
  const std::vector<std::string>& opened_urls() const { return opened_; }
  std::set<std::string> registered_shortcuts() const;
  // The code App::exit asked for (an exit_process is recorded by the FakeEnvironment).
  std::optional<int> exit_code() const { return exit_code_; }
  int restarts() const { return static_cast<int>(restarts_.size()); }
  // The arguments of each restart, in order (the program's path first).
  const std::vector<std::vector<std::string>>& restart_arguments() const { return restarts_; }

 private:
  friend class HeadlessWindow;
  CoreLink& core() { return *core_; }
  bool take_failure(const std::string& what);
  void set_focus_to(WindowRecord* target);
  void emit(const std::shared_ptr<WindowCore>& window, const WindowEvent& event);
  bool click_node(const std::function<bool(const MenuItem&)>& which);
  std::shared_ptr<WindowCore> core_window(const std::string& label);
  std::optional<Monitor> monitor_at(PhysicalPosition position) const;

  std::optional<CoreLink> core_;
  std::mutex queue_mutex_;
  std::condition_variable queue_wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::unique_ptr<WindowRecord>> windows_;
  std::vector<DialogRecord> dialogs_;
  std::optional<Menu> menu_;
  int menu_installs_ = 0;
  std::vector<std::shared_ptr<TrayCore>> trays_;
  std::vector<std::string> tray_changes_;
  std::optional<std::string> clipboard_;
  std::vector<std::string> opened_;
  std::vector<Shortcut> grabbed_;
  std::multiset<std::string> failures_;
  std::vector<Monitor> monitors_;
  PhysicalPosition cursor_;
  std::optional<int> exit_code_;
  bool running_ = false;
  std::vector<std::vector<std::string>> restarts_;
};

}  // namespace host::headless
