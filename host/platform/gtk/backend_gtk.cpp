#include "backend_gtk.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "desktop_services.hpp"
#include "glib_ptr.hpp"
#include "host/detail/menu_tree.hpp"
#include "host/local_origin.hpp"
#include "main_loop.hpp"
#include "menu_keys.hpp"
#include "message_dialog.hpp"
#include "process.hpp"
#include "screen.hpp"
#include "session_bus.hpp"
#include "window_native.hpp"

namespace host::gtk {
namespace {

const char* editing_command(Predefined which) {
  switch (which) {
    case Predefined::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case Predefined::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case Predefined::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case Predefined::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case Predefined::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case Predefined::select_all:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case Predefined::quit:
    case Predefined::fullscreen:
      break;
  }
  return nullptr;
}

// Every toplevel GTK knows of, each on a reference of our own (its list holds none), so
// that destroying one cannot free another still to be looked at.
std::vector<GObjectPtr<GtkWindow>> toplevel_windows() {
  std::vector<GObjectPtr<GtkWindow>> windows;
  auto list = GListPtr::adopt(gtk_window_list_toplevels());
  for (GList* l = list.get(); l; l = l->next)
    windows.push_back(GObjectPtr<GtkWindow>::ref(GTK_WINDOW(l->data)));
  return windows;
}

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  // GTK may only be touched from its own thread; elsewhere the process is ending anyway.
  if (initialized_ && on_ui_thread()) tear_down();
}

bool GtkBackend::on_ui_thread() const {
  return std::this_thread::get_id() == ui_thread_;
}

Result<void> GtkBackend::initialize(CoreLink core) {
  if (initialized_) return {};
  core_ = core;
  ui_thread_ = std::this_thread::get_id();  // the core builds the application on its UI thread
  // Windows carry the application's identifier as their class (both parts of WM_CLASS) and,
  // on Wayland, as their application id: it names the desktop entry, so docks and Alt+Tab
  // tie them to it. Without an identifier, the program's own name.
  const std::string& identifier = core.context().config.identifier;
  const auto arguments = core.environment().process_arguments();
  if (!identifier.empty())
    g_set_prgname(identifier.c_str());
  else if (!g_get_prgname() && !arguments.empty())
    g_set_prgname(std::filesystem::path(arguments.front()).filename().c_str());
  // Before GTK, whose accessibility bridge would wait on a silent session bus for good; a
  // bus that cannot be had is the tray's to report (shared_session_bus gives it again).
  host::ignore_failure(shared_session_bus());
  if (!gtk_init_check(nullptr, nullptr)) return error(ErrorKind::unavailable, "cannot open the display");
  hand_menu_keys_over_in_turn();
  if (!identifier.empty()) gdk_set_program_class(identifier.c_str());
  if (!core.context().config.product_name.empty())
    g_set_application_name(core.context().config.product_name.c_str());
  if (core.context().default_icon) {
    auto pixbuf = pixbuf_from_icon(*core.context().default_icon);
    if (pixbuf) gtk_window_set_default_icon(pixbuf.get());
  }
  contexts_ = std::make_unique<WebContexts>(core.context().assets);
  services_ = std::make_unique<DesktopServices>();
  initialized_ = true;
  return {};
}

int GtkBackend::run(std::function<void()> on_ready) {
  if (!initialized_) {
    std::fprintf(stderr, "the GTK backend was not initialised\n");
    return 1;
  }
  post(std::move(on_ready));
  if (!quit_requested_) gtk_main();
  tear_down();
  return exit_code_;
}

void GtkBackend::post(std::function<void()> task) {
  // Always later, never at once, even on the UI thread: posted work keeps its order.
  post_to_main_loop(std::move(task));
}

void GtkBackend::quit(int code) {
  if (quit_requested_.exchange(true)) return;  // the first exit code stands
  exit_code_ = code;
  if (on_ui_thread() && gtk_main_level() > 0) {
    gtk_main_quit();
    return;
  }
  post([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

void GtkBackend::restart(std::vector<std::string> arguments) {
  if (!on_ui_thread()) {
    post([this, arguments = std::move(arguments)]() mutable { restart(std::move(arguments)); });
    return;
  }
  tear_down();
  const auto program = core_->environment().executable_path();
  const std::string failure = exec_self(program.ok() ? program->string() : std::string(), arguments);
  std::fprintf(stderr, "cannot restart the program: %s\n", failure.c_str());
  core_->environment().exit_process(1);
}

void GtkBackend::tear_down() {
  if (torn_down_) return;
  torn_down_ = true;
  if (core_) core_->mute();
  // Every top-level window goes: ours, dialogs (which answer "no" as they go) and
  // inspectors. Pop-ups (menus, tooltips) belong to their widgets and go with them.
  for (const auto& window : toplevel_windows())
    if (gtk_window_get_window_type(window.get()) == GTK_WINDOW_TOPLEVEL)
      gtk_widget_destroy(GTK_WIDGET(window.get()));
  windows_.clear();
  services_.reset();
  if (contexts_) contexts_->clear();
  finish_engine_writes();
}

void GtkBackend::finish_engine_writes() {
  // The engine lets its network processes go from the loop, and each writes what its pages
  // stored before it ends: a program that ended or started again sooner would leave the next
  // run reading older storage, or losing it. Bounded, so that a stuck engine cannot hold the end.
  const auto deadline = std::chrono::steady_clock::now() + kEngineWritesBound;
  while (engine_network_process_runs()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "the web engine has not finished writing what pages stored; ending without it\n");
      return;
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10 * 1000);
  }
}

Result<std::filesystem::path> GtkBackend::web_data_dir(const WindowSpec& spec) const {
  if (spec.data_directory) return *spec.data_directory;
  return HOST_TRY(core_->local_data_dir()) / "webdata";
}

Result<std::unique_ptr<NativeWindow>> GtkBackend::create_window(const std::shared_ptr<WindowCore>& window) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  // Never fails: without its web data directory, the window's pages keep their data in memory.
  WebKitWebContext* context = contexts_->for_directory(web_data_dir(window->spec));

  auto state = std::make_shared<WindowState>();
  state->backend = this;
  state->core = window;
  build_window(*state, window->spec, context, core_->page_scripts_for(*window));
  install_menu_bar(*state, menu_);
  // After the bar: the page gets the size asked for, the bar comes on top.
  size_for_view(*state, window->spec.inner_size, true);
  connect_window_signals(*state);
  windows_.push_back(state);

  std::string page = window->spec.page;
  while (!page.empty() && page.front() == '/') page.erase(page.begin());
  const std::string address = std::string(kLocalOrigin) + "/" + page;
  webkit_web_view_load_uri(state->view, address.c_str());

  if (window->spec.visible) {
    if (window->spec.focused)
      present_window(*state);
    else
      gtk_widget_show(GTK_WIDGET(state->window.get()));
  }
  return std::unique_ptr<NativeWindow>(std::make_unique<GtkNativeWindow>(state));
}

void GtkBackend::forget_window(WindowState* state) {
  std::erase_if(windows_, [state](const std::shared_ptr<WindowState>& w) { return w.get() == state; });
}

GtkWindow* GtkBackend::active_window() const {
  for (const auto& w : windows_)
    if (w->alive() && gtk_window_is_active(w->window.get())) return w->window.get();
  return nullptr;
}

guint32 GtkBackend::user_time() const {
  const guint32 now = gtk_get_current_event_time();
  if (now != GDK_CURRENT_TIME) return now;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) return gdk_x11_display_get_user_time(display);
#endif
  return GDK_CURRENT_TIME;
}

Result<void> GtkBackend::set_menu(const Menu& bar) {
  menu_ = bar;
  // A window with a bar of its own keeps it; one made without a bar stays so.
  for (const auto& w : windows_)
    if (w->alive() && !w->own_menu && w->takes_menu_bar) install_menu_bar(*w, menu_);
  return {};
}

void GtkBackend::menu_item_changed(const MenuItem& item) {
  for (const auto& w : windows_)
    if (w->alive() && w->menu_bar) w->menu_bar->item_changed(item);
  if (services_) services_->menu_item_changed(item);
}

void GtkBackend::menu_item_chosen(WindowState& owner, const MenuItem& item) {
  std::weak_ptr<WindowState> weak = owner.weak_from_this();
  core().menu_item(item, [weak, item] {
    if (item.kind != MenuKind::predefined || !item.enabled) return;
    const char* command = editing_command(item.role);
    if (!command) return;  // quit was the core's; fullscreen has no action
    auto state = weak.lock();
    if (state && state->alive()) webkit_web_view_execute_editing_command(state->view, command);
  });
}

Result<std::unique_ptr<NativeTray>> GtkBackend::create_tray(const std::shared_ptr<TrayCore>& tray) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  if (torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  return services_->create_tray(*this, tray);
}

void GtkBackend::show_dialog(const MessageDialog& dialog, std::function<void(bool)> on_answer) {
  if (!initialized_ || torn_down_) {
    if (on_answer) on_answer(false);
    return;
  }
  if (!on_ui_thread()) {
    post([this, dialog, on_answer = std::move(on_answer)]() mutable {
      show_dialog(dialog, std::move(on_answer));
    });
    return;
  }
  show_message_dialog(dialog, active_window(), std::move(on_answer));
}

Result<void> GtkBackend::write_clipboard(const std::string& text) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.data(), gint(text.size()));
  // Hands the text to a clipboard manager, where there is one, so it outlives us.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  gtk_clipboard_store(clipboard);
  return {};
}

Result<void> GtkBackend::open_url(const std::string& url) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  GdkDisplay* display = gdk_display_get_default();
  auto launch = GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(display));
  gdk_app_launch_context_set_timestamp(launch.get(), user_time());
  GErrorPtr err;
  if (!g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), err.out()))
    return error(ErrorKind::io, err.message());
  return {};
}

Result<void> GtkBackend::register_shortcut(const Shortcut& shortcut) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  return services_->register_shortcut(*this, shortcut);
}

Result<void> GtkBackend::unregister_shortcut(const Shortcut& shortcut) {
  if (!initialized_ || torn_down_) return error(ErrorKind::unavailable, "the GTK backend is not running");
  return services_->unregister_shortcut(shortcut);
}

}  // namespace host::gtk

namespace host::gtk {

Result<std::vector<Monitor>> GtkBackend::monitors() {
  return all_monitors();
}

Result<PhysicalPosition> GtkBackend::cursor_position() {
  auto position = pointer_position();
  if (!position) return error(ErrorKind::unavailable, "there is no pointer");
  return *position;
}

}  // namespace host::gtk
