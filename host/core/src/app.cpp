/*
 * Gives the application handle its operations over the shared core: typed state and the window
 * registry behind their own mutexes, the application's menu bar, tray icons, data directories and
 * process actions such as exit and restart. Changes that touch the toolkit go through
 * core_->on_ui, while reads of menus and windows only take the matching mutex. Builder collects
 * facilities, handlers and listeners, and build moves them into a new core, indexes facility
 * commands, runs each facility's setup and initializes the backend. run starts the toolkit loop,
 * runs the setup routine once, and opens event delivery only after that routine succeeds.
 */
#include "host/app.hpp"

#include <algorithm>
#include <cstdio>

#include "host/detail/app_core.hpp"
#include "host/detail/core_link.hpp"

namespace host {

bool App::manage_erased(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(core_->state_mutex);
  // emplace never replaces: a second state of the same type is refused (false) and the first value
  // stays.
  return core_->states.emplace(type, std::move(value)).second;
}

std::shared_ptr<void> App::state_erased(std::type_index type) const {
  std::lock_guard lock(core_->state_mutex);
  auto it = core_->states.find(type);
  // Null when no state of that type was managed; callers share the stored object.
  return it == core_->states.end() ? nullptr : it->second;
}

std::optional<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(core_->windows_mutex);
  auto it = core_->windows.find(std::string(label));
  // A window already marked destroyed counts as absent even while it is still in the map.
  if (it == core_->windows.end() || it->second->destroyed) return std::nullopt;
  return Window(it->second);
}

std::map<std::string, Window> App::windows() const {
  std::lock_guard lock(core_->windows_mutex);
  std::map<std::string, Window> out;
  for (const auto& [label, core] : core_->windows)
    if (!core->destroyed) out.emplace(label, Window(core));
  return out;
}

WindowBuilder App::window_builder(std::string label, std::string page) const {
  return WindowBuilder(*this, std::move(label), std::move(page));
}

namespace {

// A tray image must be pixels of the size it says, and not empty.
Result<void> check_tray_icon(const Icon& icon) {
  if (icon.width == 0 || icon.height == 0)
    return error(ErrorKind::invalid_argument, "tray: the image is empty");
  // The product is taken in size_t; a 16×16 image needs exactly 1024 bytes.
  if (icon.rgba.size() != size_t(icon.width) * icon.height * 4)
    return error(ErrorKind::invalid_argument, "tray: the image is not width × height RGBA pixels");
  return {};
}

}  // namespace

Result<std::optional<Menu>> App::set_menu(Menu bar) {
  return core_->on_ui([&]() -> Result<std::optional<Menu>> {
    // The bar is validated and accepted by the backend before it is recorded, so a refused bar
    // leaves app_menu as it was.
    HOST_TRY(validate_menu(bar));
    HOST_TRY(core_->backend->set_menu(bar));
    std::lock_guard lock(core_->menu_mutex);
    auto old = std::move(core_->app_menu);
    core_->app_menu = std::move(bar);
    core_->installed_page_menu.reset();
    // Returns the bar that was replaced, or nothing when none had been set.
    return old;
  });
}

std::optional<Menu> App::menu() const {
  std::lock_guard lock(core_->menu_mutex);
  // Returns a copy taken under menu_mutex, so later mark changes do not show in it.
  return core_->app_menu;
}

Result<TrayIcon> App::create_tray(TraySpec spec) {
  return core_->on_ui([&]() -> Result<TrayIcon> {
    // Both checks come before the backend is asked, so an invalid menu or image creates no native
    // tray and records nothing.
    if (spec.menu) HOST_TRY(validate_menu(*spec.menu));
    HOST_TRY(check_tray_icon(spec.icon));
    auto tray = std::make_shared<TrayCore>();
    tray->spec = std::move(spec);
    // The tray links to its application weakly (change_tray locks it), so a tray handle does not
    // keep the application alive.
    tray->app = core_;
    tray->native = HOST_TRY(core_->backend->create_tray(tray));
    std::lock_guard lock(core_->menu_mutex);
    // The tray is recorded only after the backend created it, so the menu and mark walks never
    // meet a half-made tray.
    core_->trays.push_back(tray);
    return TrayIcon(tray);
  });
}

Result<bool> App::menu_item_checked(const std::string& id) const {
  // Reads without going to the UI thread; the first check item with this id decides, looking in
  // the application bar, then window bars, then tray menus.
  if (auto mark = core_->check_mark(id)) return *mark;
  return error(ErrorKind::not_found, "no check item \"" + id + "\" in the menus");
}

Result<void> App::set_menu_item_checked(const std::string& id, bool checked) {
  return core_->on_ui([&]() -> Result<void> {
    if (!core_->set_check_mark(id, checked))
      return error(ErrorKind::not_found, "no check item \"" + id + "\" in the menus");
    return {};
  });
}

Result<void> App::set_menu_item_text(const std::string& id, std::string text) {
  return core_->on_ui([&]() -> Result<void> {
    if (!core_->set_item_text(id, text))
      return error(ErrorKind::not_found, "no item \"" + id + "\" in the menus");
    return {};
  });
}

const TraySpec& TrayIcon::spec() const {
  return core_->spec;
}

namespace {

// Runs change on the UI thread with the tray's application, while both are alive.
template <class Fn>
Result<void> change_tray(const std::shared_ptr<TrayCore>& tray, Fn change) {
  // A null core or an application already gone fails with destroyed; the locked pointer keeps the
  // application alive for the whole change.
  auto app = tray ? tray->app.lock() : nullptr;
  if (!app) return error(ErrorKind::destroyed, "the tray icon is gone");
  return app->on_ui([&]() -> Result<void> {
    // Checked on the UI thread, where remove resets native, so a removed tray refuses every later
    // change.
    if (!tray->native) return error(ErrorKind::destroyed, "the tray icon is gone");
    return change(*app);
  });
}

}  // namespace

Result<void> TrayIcon::set_menu(std::optional<Menu> menu) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    if (menu) HOST_TRY(validate_menu(*menu));
    {
      // The spec changes under menu_mutex because the mark and item-text walks read tray menus
      // under the same lock.
      std::lock_guard lock(app.menu_mutex);
      core_->spec.menu = std::move(menu);
    }
    return core_->native->set_menu(core_->spec.menu);
  });
}

Result<void> TrayIcon::set_tooltip(std::string tooltip) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    {
      std::lock_guard lock(app.menu_mutex);
      core_->spec.tooltip = std::move(tooltip);
    }
    return core_->native->set_tooltip(core_->spec.tooltip);
  });
}

Result<void> TrayIcon::set_icon(Icon icon) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    HOST_TRY(check_tray_icon(icon));
    {
      std::lock_guard lock(app.menu_mutex);
      core_->spec.icon = std::move(icon);
    }
    return core_->native->set_icon(core_->spec.icon);
  });
}

Result<void> TrayIcon::set_title(std::string title) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    {
      std::lock_guard lock(app.menu_mutex);
      core_->spec.title = std::move(title);
    }
    return core_->native->set_title(core_->spec.title);
  });
}

Result<void> TrayIcon::set_visible(bool visible) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    // The same visibility asks nothing of the backend and cannot fail.
    if (core_->spec.visible == visible) return {};
    {
      std::lock_guard lock(app.menu_mutex);
      core_->spec.visible = visible;
    }
    auto done = core_->native->set_visible(visible);
    if (!done) {
      // Not offered or not withdrawn: the recorded visibility goes back to what the notification area has.
      std::lock_guard lock(app.menu_mutex);
      // Hiding a shown tray that the backend refuses sets visible back to true.
      core_->spec.visible = !visible;
    }
    return done;
  });
}

Result<void> TrayIcon::set_menu_on_left_click(bool on_left_click) {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    {
      std::lock_guard lock(app.menu_mutex);
      core_->spec.menu_on_left_click = on_left_click;
    }
    return core_->native->set_menu_on_left_click(on_left_click);
  });
}

Result<void> TrayIcon::remove() {
  return change_tray(core_, [&](AppCore& app) -> Result<void> {
    std::unique_ptr<NativeTray> native;
    {
      std::lock_guard lock(app.menu_mutex);
      // Taken out of trays, its menu no longer takes part in mark lookups or item changes.
      std::erase(app.trays, core_);
      native = std::move(core_->native);
    }
    // Destroyed outside the lock: the backend may tell the bus.
    native.reset();
    return {};
  });
}

Opener App::opener() const {
  return Opener(core_);
}
Clipboard App::clipboard() const {
  return Clipboard(core_);
}
DeepLinks App::deep_link() const {
  return DeepLinks(core_);
}
Dialogs App::dialogs() const {
  return Dialogs(core_);
}
GlobalShortcuts App::global_shortcuts() const {
  return GlobalShortcuts(core_);
}

Result<std::vector<Monitor>> App::monitors() const {
  auto core = core_;
  // The lambda holds its own copy of the core pointer, so the core outlives the task on the UI
  // thread.
  return core->on_ui([core] { return core->backend->monitors(); });
}

Result<PhysicalPosition> App::cursor_position() const {
  auto core = core_;
  return core->on_ui([core] { return core->backend->cursor_position(); });
}

void App::post(std::function<void()> task) const {
  core_->backend->post(std::move(task));
}
void App::spawn(std::function<void()> task) const {
  core_->tasks.spawn(std::move(task));
}
bool App::is_ui_thread() const {
  return core_->on_ui_thread();
}
void App::exit(int code) const {
  // The program is ending: nothing from outside reaches its hooks any more.
  if (core_->on_ui_thread())
    core_->events.mute();
  else
    core_->backend->post([core = core_] { core->events.mute(); });
  // Every pending blocking answer is given false before the backend is told to quit.
  core_->release_blocking();
  core_->backend->quit(code);
}
void App::restart(Relaunch with) const {
  auto arguments = core_->environment().process_arguments();
  if (with == Relaunch::program_only) {
    if (arguments.empty()) {
      auto program = core_->environment().executable_path();
      if (program) arguments.push_back(program->string());
    }
    // With program_only, ["/usr/bin/app", "--x"] becomes ["/usr/bin/app"]. Empty arguments take
    // the executable path instead, and stay empty when that lookup fails.
    arguments.resize(std::min<size_t>(arguments.size(), 1));
  }
  core_->backend->restart(std::move(arguments));
}

const Context& App::context() const {
  return core_->context;
}
const AppConfig& App::config() const {
  return core_->context.config;
}
const PackageInfo& App::package_info() const {
  return core_->context.package;
}
const Clock& App::clock() const {
  return core_->environment().clock();
}

namespace {
Result<std::filesystem::path> data_dir(const AppCore& core, DataDir kind) {
  auto base = HOST_TRY(core.environment().base_dir(kind));
  // The identifier is checked after the base lookup, so a failing base dir reports its own error
  // first. Base B and identifier "org.example.app" give B/"org.example.app".
  if (core.context.config.identifier.empty())
    return error(ErrorKind::not_found, "the application has no identifier");
  return base / core.context.config.identifier;
}
}  // namespace

Result<std::filesystem::path> App::roaming_data_dir() const {
  return data_dir(*core_, DataDir::roaming);
}
Result<std::filesystem::path> App::local_data_dir() const {
  return data_dir(*core_, DataDir::local);
}

namespace {

// The core is destroyed on its UI thread only, where the program lets go of it. A last
// reference that goes on another thread is a task's still running after the program let go
// of its own (it quit meanwhile), or another thread's of the program: destroying the core
// there would join that task's own worker and clean the toolkit up off its thread. The core
// is kept as it is, unused, until the process ends (for the program, that is under way).
void destroy_core(AppCore* core) {
  // The default thread id means build has not yet recorded a UI thread.
  if (core->ui_thread == std::thread::id() || core->on_ui_thread()) {
    delete core;
    return;
  }
  // Allocated with new and never deleted, so they stay usable even during static destruction, when
  // a late thread may still let go of a core.
  static auto* mutex = new std::mutex;
  static auto* kept = new std::vector<AppCore*>;  // never freed, so never destroyed
  std::lock_guard lock(*mutex);
  kept->push_back(core);
}

}  // namespace

struct Builder::Parts {
  std::vector<std::unique_ptr<Facility>> facilities;
  // The default handler reports that it handled nothing, so handle_page_call rejects any
  // non-framework command as not found.
  InvokeHandler invoke_handler = [](Invoke&) { return false; };
  std::vector<MenuEventListener> menu_listeners;
  PageLoadHook page_load_hook;
  SetupRoutine setup_routine;
  std::vector<WindowEventListener> window_listeners;
  std::vector<std::string> registrations;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Facility> facility) {
  // Every call is recorded in order, as in ["facility:<name>", "setup"]; the invoke handler,
  // page-load hook and setup routine replace earlier ones, while listeners and facilities
  // accumulate.
  parts_->registrations.push_back("facility:" + facility->name());
  parts_->facilities.push_back(std::move(facility));
  return *this;
}
Builder& Builder::invoke_handler(InvokeHandler handler) {
  parts_->registrations.push_back("invoke-handler");
  parts_->invoke_handler = std::move(handler);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventListener listener) {
  parts_->registrations.push_back("menu-event");
  parts_->menu_listeners.push_back(std::move(listener));
  return *this;
}
Builder& Builder::on_page_load(PageLoadHook hook) {
  parts_->registrations.push_back("page-load");
  parts_->page_load_hook = std::move(hook);
  return *this;
}
Builder& Builder::setup(SetupRoutine routine) {
  parts_->registrations.push_back("setup");
  parts_->setup_routine = std::move(routine);
  return *this;
}
Builder& Builder::on_window_event(WindowEventListener listener) {
  parts_->registrations.push_back("window-event");
  parts_->window_listeners.push_back(std::move(listener));
  return *this;
}

const std::vector<std::string>& Builder::registrations() const {
  return parts_->registrations;
}

Result<App> Builder::build(Context context, std::unique_ptr<Backend> backend,
                           std::unique_ptr<Environment> environment) {
  if (!backend) return error(ErrorKind::unavailable, "no platform backend");
  if (!environment) return error(ErrorKind::unavailable, "no process environment");
  // destroy_core is the deleter, so the last reference decides where the core is freed.
  std::shared_ptr<AppCore> core(new AppCore(std::move(environment)), destroy_core);
  core->context = std::move(context);
  core->backend = std::move(backend);
  core->ui_thread = std::this_thread::get_id();
  core->facilities = std::move(parts_->facilities);
  core->invoke_handler = std::move(parts_->invoke_handler);
  core->menu_listeners = std::move(parts_->menu_listeners);
  core->page_load_hook = std::move(parts_->page_load_hook);
  core->setup_routine = std::move(parts_->setup_routine);
  core->window_listeners = std::move(parts_->window_listeners);
  App app(core);
  for (auto& facility : core->facilities) {
    for (auto& command : facility->commands())
      core->facility_commands.emplace(command.name, std::move(command));
  }
  // Facility set-up runs before the toolkit starts: a second copy ends in the first one.
  for (auto& facility : core->facilities) {
    // The first failing facility stops the build with its name prefixed to the message; the
    // backend is then never initialized.
    if (auto ok = facility->setup(app); !ok)
      return error(ok.error().kind, facility->name() + ": " + ok.error().message);
  }
  HOST_TRY(core->backend->initialize(CoreLink(*core)));
  return app;
}

int run(App& app) {
  auto core = app.core();
  const int code = core->backend->run([core] {
    // The exchange lets the body run at most once even if the backend calls this callback again.
    if (core->setup_done.exchange(true)) return;
    if (core->setup_routine) {
      App handle(core);
      if (auto ok = core->setup_routine(handle); !ok) {
        std::fprintf(stderr, "Failed to setup app: %s\n", ok.error().message.c_str());
        std::fflush(stderr);
        // A failed setup routine ends the process with code 101, and events stay closed.
        core->environment().exit_process(101);
        return;
      }
    }
    // What arrived while the toolkit loaded or set-up ran reaches the hooks only now.
    core->events.open();
  });
  // After the loop returns, any thread still waiting on a blocking answer is released with false.
  core->release_blocking();
  return code;
}

}  // namespace host
