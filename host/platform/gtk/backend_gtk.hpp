// The GTK 3 + WebKitGTK 4.1 backend.
#pragma once

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "host/backend.hpp"
#include "host/detail/core_link.hpp"
#include "web_contexts.hpp"

namespace host::gtk {

struct WindowState;
struct DesktopServices;

class GtkBackend final : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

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
  Result<std::vector<Monitor>> monitors() override;
  Result<PhysicalPosition> cursor_position() override;

  // --- for the windows ---
  // What the windows ask of the core and report to it; set once initialised.
  CoreLink& core() { return *core_; }
  bool on_ui_thread() const;
  // The window left the screen: it is no longer one of ours.
  void forget_window(WindowState* state);
  // A menu bar item was chosen in the given window.
  void menu_item_chosen(WindowState& owner, const MenuItem& item);
  // The model every window's menu bar shows, if one is installed.
  const std::optional<Menu>& menu() const { return menu_; }
  // The time stamp a window should be brought forward with (X11 user time).
  guint32 user_time() const;

 private:
  // Far above the few tens of milliseconds the engine takes; a bound on a stuck one.
  static constexpr std::chrono::seconds kEngineWritesBound{5};

  void tear_down();
  // Runs the loop until the engine's network processes have written what pages stored and ended.
  void finish_engine_writes();
  Result<std::filesystem::path> web_data_dir(const WindowSpec& spec) const;
  GtkWindow* active_window() const;

  std::optional<CoreLink> core_;
  std::thread::id ui_thread_;
  bool initialized_ = false;
  std::atomic<bool> quit_requested_{false};
  std::atomic<int> exit_code_{0};
  bool torn_down_ = false;
  std::unique_ptr<WebContexts> contexts_;
  std::vector<std::shared_ptr<WindowState>> windows_;
  std::optional<Menu> menu_;
  std::unique_ptr<DesktopServices> services_;
};

}  // namespace host::gtk
