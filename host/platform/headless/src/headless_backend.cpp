/*
 * Implements the headless backend: a clock that moves only when advanced or slept, an environment
 * rooted in a temporary scratch folder, and a backend that keeps records instead of native
 * objects. Each HeadlessWindow writes straight into the WindowRecord it was made for. Records are
 * held by unique_ptr in windows_ and never erased, so those references stay valid as the vector
 * grows. Each HeadlessTray appends to the backend's shared tray_changes_ list. Test controls look
 * up the core window and the live record by label, update the record and forward events to the
 * CoreLink. Posted work runs only inside pump(). initialize() must come before create_window and
 * the controls, since they dereference core_.
 */
#include "host/headless.hpp"

#include <algorithm>
#include <cstdlib>

#include "host/accelerator.hpp"
#include "host/detail/core_link.hpp"
#include "host/detail/menu_tree.hpp"

namespace host::headless {

// ---------------------------------------------------------------- clock

std::chrono::steady_clock::time_point FakeClock::steady_now() const {
  std::lock_guard lock(mutex_);
  // A fixed base plus the elapsed time, so readings depend only on advance() and sleep_for(),
  // never on the real clock.
  return std::chrono::steady_clock::time_point(std::chrono::hours(1000)) + elapsed_;
}

int64_t FakeClock::unix_seconds() const {
  std::lock_guard lock(mutex_);
  // Only whole seconds count: an elapsed 2500 ms adds 2 to the base.
  return unix_base_ + std::chrono::duration_cast<std::chrono::seconds>(elapsed_).count();
}

void FakeClock::sleep_for(std::chrono::milliseconds duration) const {
  std::lock_guard lock(mutex_);
  // Mutable fields let a const sleep move time forward at once; slept_ also totals what the
  // program asked to sleep, for tests to check.
  elapsed_ += duration;
  slept_ += duration;
}

void FakeClock::advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  elapsed_ += by;
}

void FakeClock::set_unix_seconds(int64_t seconds) {
  std::lock_guard lock(mutex_);
  // The base is set back by the seconds already elapsed, so unix_seconds() returns exactly this
  // value now and counts on from it: after 3 s elapsed, setting 100 stores a base of 97.
  unix_base_ = seconds - std::chrono::duration_cast<std::chrono::seconds>(elapsed_).count();
}

std::chrono::milliseconds FakeClock::slept() const {
  std::lock_guard lock(mutex_);
  return slept_;
}

// ---------------------------------------------------------------- environment

FakeEnvironment::FakeEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "headless-XXXXXX").string();
  // mkdtemp replaces the X's in place. If it fails, scratch_ stays empty, the paths below come out
  // relative, and the destructor removes nothing.
  if (char* made = ::mkdtemp(pattern.data())) scratch_ = made;
  base_dirs_[DataDir::roaming] = scratch_ / "config";
  base_dirs_[DataDir::local] = scratch_ / "data";
  runtime_dir_ = scratch_ / "runtime";
  executable_ = scratch_ / "bin" / "talvo";
  std::error_code ec;
  // Only the runtime directory is created, and any error is ignored; the config and data folders
  // are left for the program to make.
  std::filesystem::create_directories(runtime_dir_, ec);
}

FakeEnvironment::~FakeEnvironment() {
  std::error_code ec;
  // Removal errors are swallowed so that tearing down a test never throws.
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

Result<std::filesystem::path> FakeEnvironment::base_dir(DataDir kind) const {
  auto it = base_dirs_.find(kind);
  // A kind that was never set and one set to none both fail with not_found.
  if (it == base_dirs_.end() || !it->second)
    return error(ErrorKind::not_found, "the data directory cannot be resolved");
  return *it->second;
}

void FakeEnvironment::exit_process(int code) {
  // Later calls are ignored, so the recorded code is the first exit asked for.
  if (!exit_code_) exit_code_ = code;
}

void FakeEnvironment::set_process(std::vector<std::string> args, std::string cwd) {
  args_ = std::move(args);
  cwd_ = std::move(cwd);
}

std::optional<std::string> FakeEnvironment::variable(const std::string& name) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

void FakeEnvironment::set_variable(const std::string& name, std::optional<std::string> value) {
  if (value)
    variables_[name] = *value;
  else
    variables_.erase(name);
}

void FakeEnvironment::set_base_dir(DataDir kind, std::optional<std::filesystem::path> dir) {
  base_dirs_[kind] = std::move(dir);
}

void FakeEnvironment::set_runtime_dir(std::filesystem::path dir) {
  runtime_dir_ = std::move(dir);
}

// ---------------------------------------------------------------- windows

class HeadlessWindow final : public NativeWindow {
 public:
  // The record is held by reference; this relies on the backend keeping every record, destroyed
  // ones included, for as long as it lives.
  HeadlessWindow(HeadlessBackend& backend, WindowRecord& record, std::weak_ptr<WindowCore> core)
      : backend_(backend), r_(record), core_(std::move(core)) {}

  Result<void> show() override {
    r_.operations.emplace_back("show");
    ++r_.shown;
    r_.visible = true;
    return {};
  }
  Result<void> hide() override {
    r_.operations.emplace_back("hide");
    r_.visible = false;
    // Losing the focus goes through focus(), so the core gets a focused=false event, as it would
    // from a real window manager.
    if (r_.focused) backend_.focus(r_.label, false);
    return {};
  }
  Result<void> set_focus() override {
    r_.operations.emplace_back("focus");
    ++r_.focus_requests;
    // A hidden window cannot take the focus; the window manager gives it to a shown one.
    if (r_.visible && !r_.focused) backend_.set_focus_to(&r_);
    return {};
  }
  Result<void> destroy() override {
    r_.visible = false;
    // The focus loss is reported before destroyed is set: focus() finds the record through
    // window(), which skips destroyed records, so the other order would drop the event.
    if (r_.focused) backend_.focus(r_.label, false);
    r_.destroyed = true;
    // The core is told only if it still holds the window.
    if (auto core = core_.lock()) backend_.core().window_destroyed(core);
    return {};
  }
  Result<void> set_title(const std::string& title) override {
    r_.title = title;
    return {};
  }
  Result<void> eval(const std::string& script) override {
    r_.operations.emplace_back("eval");
    r_.evaluated.push_back(script);
    return {};
  }
  Result<void> set_inner_size(LogicalSize size) override {
    // Logical sizes are rounded half up: 800 at scale 1.5 gives 1200, and 333 at 1.25 gives 416.
    PhysicalSize physical{static_cast<uint32_t>(size.width * r_.scale_factor + 0.5),
                          static_cast<uint32_t>(size.height * r_.scale_factor + 0.5)};
    // An unchanged size posts nothing, so no resized event is sent.
    if (physical == r_.inner) return {};
    r_.inner = physical;
    std::string label = r_.label;
    // The resized event comes later through the queue, as a real configure event would. The label
    // is captured rather than the record, so if the window is destroyed before the next pump,
    // resize() finds nothing and does nothing.
    backend_.post([&backend = backend_, label, physical] { backend.resize(label, physical); });
    return {};
  }
  Result<void> set_outer_position(LogicalPosition p) override {
    // Positions are truncated, not rounded: x = 10.7 at scale 1 gives 10.
    r_.position = {static_cast<int32_t>(p.x * r_.scale_factor), static_cast<int32_t>(p.y * r_.scale_factor)};
    return {};
  }
  Result<void> set_icon(const Icon& icon) override {
    // The pixels must hold exactly four bytes per pixel, with the size computed in size_t; a zero
    // width is refused.
    if (icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4 || icon.width == 0)
      return error(ErrorKind::invalid_argument, "invalid icon pixels");
    r_.icon = icon;
    return {};
  }
  Result<void> open_devtools() override {
    r_.devtools_open = true;
    return {};
  }
  Result<std::string> title() const override { return r_.title; }
  Result<bool> is_visible() const override { return r_.visible; }
  Result<bool> is_focused() const override { return r_.focused; }
  Result<PhysicalSize> inner_size() const override { return r_.inner; }
  Result<double> scale_factor() const override { return r_.scale_factor; }
  Result<PhysicalPosition> outer_position() const override { return r_.position; }
  Result<std::optional<Monitor>> current_monitor() const override {
    // An armed "monitor" failure makes this query fail exactly once.
    if (backend_.take_failure("monitor"))
      return error(ErrorKind::unavailable, "the window's monitor is unknown");
    // monitor_at falls back to the first monitor, so the answer is empty only when no monitor is
    // set up.
    return backend_.monitor_at(r_.position);
  }
  Result<std::string> url() const override { return r_.url; }
  // No frame: the client area is the whole window, and the web view fills it.
  Result<PhysicalPosition> inner_position() const override { return r_.position; }
  Result<PhysicalSize> outer_size() const override { return r_.inner; }
  Result<WindowStates> states() const override {
    // Only toggle_maximize changes these from the program's side; the minimized and fullscreen
    // flags are set by tests.
    return WindowStates{r_.maximized, r_.minimized, r_.fullscreen};
  }
  Result<Theme> theme() const override { return r_.theme; }
  Result<PhysicalRect> webview_bounds() const override { return PhysicalRect{{0, 0}, r_.inner}; }
  Result<void> start_dragging() override {
    ++r_.drags;
    return {};
  }
  Result<void> toggle_maximize() override {
    r_.maximized = !r_.maximized;
    return {};
  }
  Result<void> popup_menu(const Menu& menu, std::optional<LogicalPosition> at) override {
    r_.popups.emplace_back(menu, at);
    return {};
  }
  Result<void> set_menu(const std::optional<Menu>& bar) override {
    // Uses the same failure key as the application bar, so one fail_next("menu-install") fails
    // whichever install comes first.
    if (backend_.take_failure("menu-install"))
      return error(ErrorKind::unavailable, "cannot install the menu bar");
    // Passing none removes the window's own bar, and shown_menu then falls back to the
    // application's bar.
    r_.own_menu = bar;
    return {};
  }

 private:
  HeadlessBackend& backend_;
  WindowRecord& r_;
  std::weak_ptr<WindowCore> core_;
};

class HeadlessTray final : public NativeTray {
 public:
  // Every tray shares one change list, the backend's, so tray_changes() cannot tell which tray
  // changed.
  explicit HeadlessTray(std::vector<std::string>& changes) : changes_(changes) {}
  Result<void> set_menu(const std::optional<Menu>& /*menu*/) override { return note("menu"); }
  Result<void> set_tooltip(const std::string& /*tooltip*/) override { return note("tooltip"); }
  Result<void> set_icon(const Icon& /*icon*/) override { return note("icon"); }
  Result<void> set_title(const std::string& /*title*/) override { return note("title"); }
  Result<void> set_visible(bool visible) override { return note(visible ? "shown" : "hidden"); }
  Result<void> set_menu_on_left_click(bool /*on_left_click*/) override { return note("left-click"); }

 private:
  Result<void> note(const char* what) {
    changes_.push_back(what);
    return {};
  }
  std::vector<std::string>& changes_;
};

// ---------------------------------------------------------------- backend

HeadlessBackend::HeadlessBackend() {
  // A default monitor gives windows a scale and a place to be centred without any set-up; the
  // first add_monitor() replaces it.
  monitors_.push_back(Monitor{"primary", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0});
}

HeadlessBackend::~HeadlessBackend() = default;

Result<void> HeadlessBackend::initialize(CoreLink core) {
  core_ = core;
  return {};
}

int HeadlessBackend::run(std::function<void()> on_ready) {
  running_ = true;
  // The ready hook runs first, and everything it posts then runs in pump(). The exit code comes
  // from quit(), or is 0.
  on_ready();
  pump();
  return exit_code_.value_or(0);
}

void HeadlessBackend::post(std::function<void()> task) {
  {
    // post() may be called from task threads, so the queue is locked. The notification wakes a
    // pump() that is waiting on them.
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  queue_wake_.notify_all();
}

void HeadlessBackend::pump() {
  using namespace std::chrono_literals;
  // The loop count bounds a pump whose tasks keep reposting, or whose task threads never become
  // idle. Each pass either runs one task or waits up to 1 ms.
  for (int spins = 0; spins < 200000; ++spins) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue_mutex_);
      if (queue_.empty()) {
        // Pump ends only when the queue is empty and, once a core is linked, the core reports its
        // task threads idle.
        if (!core_ || core_->tasks_idle()) return;
        // A task thread is still working: wait for what it posts.
        queue_wake_.wait_for(lock, 1ms);
        continue;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, so it may post further work without deadlocking.
    task();
  }
}

void HeadlessBackend::quit(int code) {
  // Only the first quit code is kept, as in FakeEnvironment::exit_process.
  if (!exit_code_) exit_code_ = code;
}

void HeadlessBackend::restart(std::vector<std::string> arguments) {
  restarts_.push_back(std::move(arguments));
}

Result<std::unique_ptr<NativeWindow>> HeadlessBackend::create_window(
    const std::shared_ptr<WindowCore>& window) {
  if (take_failure("window"))
    return error(ErrorKind::unavailable, "cannot create the window " + window->label);
  auto record = std::make_unique<WindowRecord>();
  auto& r = *record;
  r.label = window->label;
  r.spec = window->spec;
  r.title = window->spec.title;
  // The scale is the first monitor's, which is the primary one.
  r.scale_factor = monitors_.empty() ? 1.0 : monitors_.front().scale_factor;
  // With the default monitor at scale 1.0, 800x600 stays 800x600; at scale 1.5 it becomes
  // 1200x900.
  r.inner = {static_cast<uint32_t>(window->spec.inner_size.width * r.scale_factor + 0.5),
             static_cast<uint32_t>(window->spec.inner_size.height * r.scale_factor + 0.5)};
  if (window->spec.centered && !monitors_.empty()) {
    const auto& m = monitors_.front();
    // Centred on the first monitor: 800x600 on 1920x1080 gives (560, 240). The signed casts let a
    // window larger than the monitor get a negative offset instead of wrapping round.
    r.position = {
        m.position.x + (static_cast<int32_t>(m.size.width) - static_cast<int32_t>(r.inner.width)) / 2,
        m.position.y + (static_cast<int32_t>(m.size.height) - static_cast<int32_t>(r.inner.height)) / 2};
  } else {
    r.position = {100, 100};
  }
  r.url = std::string(kLocalOrigin) + "/" + window->spec.page;
  r.page_scripts = core_->page_scripts_for(*window);
  // The record is stored before the native window refers to it; unique_ptr keeps its address fixed
  // as windows_ grows.
  windows_.push_back(std::move(record));
  auto native = std::make_unique<HeadlessWindow>(*this, r, window);
  if (window->spec.visible) {
    r.visible = true;
    // Being visible from creation does not count as a show() call, so shown stays 0.
    r.shown = 0;
    if (window->spec.focused) {
      std::string label = r.label;
      // The focus is deferred to the next pump, after create_window has returned. The task looks
      // the window up again by label and rechecks it, since it may have been hidden, focused or
      // destroyed by then.
      post([this, label] {
        if (auto* w = this->window(label); w && w->visible && !w->focused) set_focus_to(w);
      });
    }
  }
  return std::unique_ptr<NativeWindow>(std::move(native));
}

Result<void> HeadlessBackend::set_menu(const Menu& bar) {
  // On failure, the previous bar and the install count are kept.
  if (take_failure("menu-install")) return error(ErrorKind::unavailable, "cannot install the menu bar");
  menu_ = bar;
  ++menu_installs_;
  return {};
}

void HeadlessBackend::menu_item_changed(const MenuItem& changed) {
  // The installed bars are shown as the core holds them, marks included.
  auto update = [&](Menu& bar) {
    // An item is matched by kind and id together, and only its mark and text are copied. Pop-up
    // menus and tray menus are left as they were when shown.
    for_each_menu_item(bar.items, [&](MenuItem& item) {
      if (item.kind != changed.kind || item.id != changed.id) return;
      item.checked = changed.checked;
      item.text = changed.text;
    });
  };
  if (menu_) update(*menu_);
  for (const auto& window : windows_)
    if (window->own_menu) update(*window->own_menu);
}

const std::optional<Menu>& HeadlessBackend::shown_menu(const std::string& label) {
  // A static empty value lets the lookup return a reference even when there is no bar.
  static const std::optional<Menu> none;
  auto* r = window(label);
  // Destroyed windows and windows made without a bar show nothing, even if an application bar is
  // installed.
  if (!r || !r->spec.menu_bar) return none;
  return r->own_menu ? r->own_menu : menu_;
}

Result<std::unique_ptr<NativeTray>> HeadlessBackend::create_tray(const std::shared_ptr<TrayCore>& tray) {
  // Two failure keys are checked in turn, each consuming only its own: "session-bus" fails with
  // unavailable, "tray" with io.
  if (take_failure("session-bus"))
    return error(ErrorKind::unavailable, "tray: no session bus: the fake has none this time");
  if (take_failure("tray")) return error(ErrorKind::io, "cannot create the tray icon");
  const auto& icon = tray->spec.icon;
  // The icon is checked only after any armed failure has been consumed.
  if (icon.width == 0 || icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
    return error(ErrorKind::invalid_argument, "invalid tray icon");
  trays_.push_back(tray);
  return std::unique_ptr<NativeTray>(std::make_unique<HeadlessTray>(tray_changes_));
}

void HeadlessBackend::show_dialog(const MessageDialog& dialog, std::function<void(bool)> on_answer) {
  // The dialog waits unanswered until answer_dialog(), whose index is its position in dialogs_.
  dialogs_.push_back(DialogRecord{dialog, std::move(on_answer), false});
}

Result<void> HeadlessBackend::write_clipboard(const std::string& text) {
  if (take_failure("clipboard")) return error(ErrorKind::unavailable, "the clipboard is not available");
  clipboard_ = text;
  return {};
}

Result<void> HeadlessBackend::open_url(const std::string& url) {
  if (take_failure("open-url")) return error(ErrorKind::unavailable, "no application can open " + url);
  opened_.push_back(url);
  return {};
}

Result<void> HeadlessBackend::register_shortcut(const Shortcut& shortcut) {
  if (take_failure("shortcut"))
    return error(ErrorKind::unavailable, "shortcut " + shortcut.to_string() + " is held by another program");
  // Registering the same shortcut twice stores it twice; each unregister removes one entry.
  grabbed_.push_back(shortcut);
  return {};
}

Result<void> HeadlessBackend::unregister_shortcut(const Shortcut& shortcut) {
  auto it = std::find(grabbed_.begin(), grabbed_.end(), shortcut);
  if (it == grabbed_.end())
    return error(ErrorKind::not_found, "shortcut " + shortcut.to_string() + " is not grabbed");
  grabbed_.erase(it);
  return {};
}

void HeadlessBackend::fail_next(const std::string& what) {
  // The multiset counts: arming "window" twice fails the next two window creations.
  failures_.insert(what);
}
void HeadlessBackend::add_monitor(Monitor monitor) {
  // The first monitor a test adds replaces the built-in default; later ones are appended.
  if (monitors_.size() == 1 && monitors_.front().name == "primary") monitors_.clear();
  monitors_.push_back(std::move(monitor));
}

bool HeadlessBackend::take_failure(const std::string& what) {
  auto it = failures_.find(what);
  if (it == failures_.end()) return false;
  // Erasing by iterator removes a single armed instance, not every instance of the key.
  failures_.erase(it);
  return true;
}

std::optional<Monitor> HeadlessBackend::monitor_at(PhysicalPosition p) const {
  for (const auto& m : monitors_) {
    // The rectangle is half-open: x = 1920 lies outside the default monitor that is 1920 pixels
    // wide.
    if (p.x >= m.position.x && p.y >= m.position.y &&
        p.x < m.position.x + static_cast<int32_t>(m.size.width) &&
        p.y < m.position.y + static_cast<int32_t>(m.size.height))
      return m;
  }
  // A position off every monitor is given the first monitor.
  if (monitors_.empty()) return std::nullopt;
  return monitors_.front();
}

WindowRecord* HeadlessBackend::window(const std::string& label) {
  // Newest first, so a label reused after its window was destroyed finds the new live record.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->label == label && !(*it)->destroyed) return it->get();
  return nullptr;
}

std::vector<WindowRecord*> HeadlessBackend::all_windows() {
  std::vector<WindowRecord*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

std::vector<DialogRecord*> HeadlessBackend::pending_dialogs() {
  std::vector<DialogRecord*> out;
  for (auto& d : dialogs_)
    if (!d.answered) out.push_back(&d);
  return out;
}

std::set<std::string> HeadlessBackend::registered_shortcuts() const {
  std::set<std::string> out;
  // Shortcuts registered twice appear here once.
  for (const auto& s : grabbed_) out.insert(s.to_string());
  return out;
}

std::shared_ptr<WindowCore> HeadlessBackend::core_window(const std::string& label) {
  return core_->window(label);
}

// ---------------------------------------------------------------- controls

// Window events reach the core as the real backend's do: through its event queue.
void HeadlessBackend::emit(const std::shared_ptr<WindowCore>& window, const WindowEvent& event) {
  core_->window_event(window, event);
}

void HeadlessBackend::set_focus_to(WindowRecord* target) {
  for (auto& w : windows_) {
    // Every other focused window loses the focus first, each with its own event. A null target
    // only clears the focus.
    if (w.get() != target && w->focused && !w->destroyed) focus(w->label, false);
  }
  if (target) focus(target->label, true);
}

void HeadlessBackend::page_load(const std::string& label, PageLoadEvent::Kind kind,
                                std::optional<std::string> url) {
  auto core = core_window(label);
  auto* r = window(label);
  // Events need both the core's window and a live record; otherwise the control does nothing.
  if (!core || !r) return;
  // A given URL replaces the record's before the event reports it.
  if (url) r->url = *url;
  core_->page_load(core, PageLoadEvent{r->url, kind});
}

void HeadlessBackend::load_page(const std::string& label) {
  page_load(label, PageLoadEvent::Kind::started);
  page_load(label, PageLoadEvent::Kind::finished);
}

void HeadlessBackend::focus(const std::string& label, bool gained) {
  auto core = core_window(label);
  auto* r = window(label);
  // A focus state that is unchanged sends no event.
  if (!core || !r || r->focused == gained) return;
  if (gained) {
    // The other windows' focus losses are reported before this gain, so at most one window is ever
    // focused.
    for (auto& w : windows_)
      if (w.get() != r && w->focused && !w->destroyed) focus(w->label, false);
  }
  r->focused = gained;
  WindowEvent event;
  event.kind = WindowEventKind::focused;
  event.focused = gained;
  emit(core, event);
}

void HeadlessBackend::resize(const std::string& label, PhysicalSize size, std::optional<double> scale) {
  auto core = core_window(label);
  auto* r = window(label);
  if (!core || !r) return;
  r->inner = size;
  // A scale change is reported only if the scale differs, and always before the resized event.
  if (scale && *scale != r->scale_factor) {
    r->scale_factor = *scale;
    WindowEvent changed;
    changed.kind = WindowEventKind::scale_factor_changed;
    changed.scale_factor = *scale;
    emit(core, changed);
  }
  WindowEvent event;
  event.kind = WindowEventKind::resized;
  event.size = size;
  emit(core, event);
}

void HeadlessBackend::move(const std::string& label, PhysicalPosition position) {
  auto core = core_window(label);
  auto* r = window(label);
  if (!core || !r) return;
  r->position = position;
  WindowEvent event;
  event.kind = WindowEventKind::moved;
  event.position = position;
  emit(core, event);
}

void HeadlessBackend::request_close(const std::string& label) {
  auto core = core_window(label);
  auto* r = window(label);
  if (!core || !r) return;
  // The core decides whether the close goes ahead and calls back only if it does. The weak pointer
  // keeps the callback from holding the window alive, and destroy() marks the record and tells the
  // core.
  core_->close_request(core, [weak = std::weak_ptr<WindowCore>(core)] {
    auto window = weak.lock();
    if (window && window->native) ignore_failure(window->native->destroy());
  });
}

void HeadlessBackend::set_url(const std::string& label, std::string url) {
  // Unlike page_load(), this sends no event.
  if (auto* r = window(label)) r->url = std::move(url);
}

bool HeadlessBackend::navigate(const std::string& label, const std::string& url) {
  auto core = core_window(label);
  auto* r = window(label);
  if (!core || !r) return false;
  // A refused navigation leaves the record's URL unchanged.
  if (!core_->allows_navigation(core, url)) return false;
  r->url = url;
  return true;
}

bool HeadlessBackend::click_menu(const std::string& id) {
  return click_node([&id](const MenuItem& item) { return item.id == id; });
}

bool HeadlessBackend::click_menu_text(const std::string& text) {
  return click_node([&text](const MenuItem& item) { return item.text == text; });
}

bool HeadlessBackend::click_node(const std::function<bool(const MenuItem&)>& which) {
  std::optional<MenuItem> found;
  auto look = [&](const Menu& menu) {
    for_each_menu_item(menu.items, [&](const MenuItem& item) {
      // The first match is taken, in this search order: the application bar, the windows' own
      // bars, the tray menus, then each window's latest pop-up. Submenus and separators never
      // match.
      if (!found && item.kind != MenuKind::submenu && item.kind != MenuKind::separator && which(item))
        found = item;
    });
  };
  if (menu_) look(*menu_);
  for (const auto& window : windows_)
    if (!window->destroyed && window->own_menu) look(*window->own_menu);
  for (const auto& tray : trays_)
    if (tray->spec.menu) look(*tray->spec.menu);
  for (const auto& window : windows_)
    if (!window->destroyed && !window->popups.empty()) look(window->popups.back().first);
  if (!found) return false;
  core_->menu_item(*found);
  return true;
}

bool HeadlessBackend::type_accelerator(const std::string& label, const std::string& accelerator) {
  // The typed keys and each item's accelerator are both parsed, so different spellings of the same
  // keys still match. Keys that do not parse match nothing.
  const auto typed = parse_accelerator(accelerator);
  const auto& bar = shown_menu(label);
  if (!typed || !bar) return false;
  // An item in a disabled submenu is out of reach, as it is for GTK's accelerators.
  std::optional<MenuItem> found;
  std::function<void(const std::vector<MenuItem>&)> look = [&](const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
      // A disabled item is skipped, and so is a disabled submenu together with everything under
      // it. The search is depth-first and stops at the first match.
      if (found || !item.enabled) continue;
      if (item.kind == MenuKind::submenu)
        look(item.children);
      else if (item.kind != MenuKind::separator && item.accelerator &&
               parse_accelerator(*item.accelerator) == typed)
        found = item;
    }
  };
  look(bar->items);
  if (!found) return false;
  core_->menu_item(*found);
  return true;
}

void HeadlessBackend::tray_event(const TrayEvent& event) {
  // Events go only to the first tray created; with no tray they are dropped.
  if (trays_.empty()) return;
  core_->tray_event(trays_.front(), event);
}

void HeadlessBackend::press_shortcut(const Shortcut& shortcut, ShortcutState state) {
  // A key that is not registered never reaches the program.
  if (std::find(grabbed_.begin(), grabbed_.end(), shortcut) == grabbed_.end()) return;
  core_->shortcut(shortcut, state);
}

void HeadlessBackend::answer_dialog(size_t index, bool first_button) {
  // at() throws for an index past the end; answering the same dialog a second time is ignored.
  auto& d = dialogs_.at(index);
  if (d.answered) return;
  d.answered = true;
  if (d.on_answer) d.on_answer(first_button);
}

std::shared_ptr<Answer> HeadlessBackend::invoke(const std::string& label, const std::string& command,
                                                nlohmann::json args, std::string origin, bool top_frame) {
  auto answer = std::make_shared<Answer>();
  auto core = core_window(label);
  // With no such window, the answer is complete at once, with ok false and a message, and no pump
  // is needed.
  if (!core) {
    answer->done = true;
    answer->value = "no window " + label;
    return answer;
  }
  // Answers may come from task threads: they are handed back through the UI queue.
  Responder responder = [this, answer](bool ok, const nlohmann::json& value) {
    // Each answer is posted to the UI queue, so its fields change only inside pump(), on the
    // pumping thread.
    post([answer, ok, value] {
      answer->done = true;
      answer->ok = ok;
      answer->value = value;
    });
  };
  // The origin and frame flag are passed on, so a test can present a call as coming from another
  // origin or from a sub-frame.
  core_->page_call(core, std::move(origin), top_frame, command, std::move(args), std::move(responder));
  return answer;
}

Answer HeadlessBackend::call(const std::string& label, const std::string& command, nlohmann::json args) {
  auto answer = invoke(label, command, std::move(args));
  // pump() returns once the program is idle; a command still waiting, for example on a dialog,
  // leaves done false in the copy returned.
  pump();
  return *answer;
}

}  // namespace host::headless
