// A window with its web view, as the core sees it (host::NativeWindow), and the steps
// that make one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/backend.hpp"
#include "window_state.hpp"

namespace host::gtk {

class GtkNativeWindow final : public NativeWindow {
 public:
  explicit GtkNativeWindow(std::shared_ptr<WindowState> state) : s_(std::move(state)) {}
  ~GtkNativeWindow() override;

  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> destroy() override;
  Result<void> set_title(const std::string& title) override;
  Result<void> eval(const std::string& script) override;
  Result<void> set_inner_size(LogicalSize size) override;
  Result<void> set_outer_position(LogicalPosition position) override;
  Result<void> set_icon(const Icon& icon) override;
  Result<void> open_devtools() override;
  Result<std::string> title() const override;
  Result<bool> is_visible() const override;
  Result<bool> is_focused() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<double> scale_factor() const override;
  Result<PhysicalPosition> outer_position() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Result<std::string> url() const override;
  Result<PhysicalPosition> inner_position() const override;
  Result<PhysicalSize> outer_size() const override;
  Result<WindowStates> states() const override;
  Result<Theme> theme() const override;
  Result<PhysicalRect> webview_bounds() const override;
  Result<void> start_dragging() override;
  Result<void> toggle_maximize() override;
  Result<void> popup_menu(const Menu& menu, std::optional<LogicalPosition> at) override;
  Result<void> set_menu(const std::optional<Menu>& bar) override;

 private:
  std::shared_ptr<WindowState> s_;
};

// Makes the window and its web view from the builder's properties (not shown yet).
void build_window(WindowState& s, const WindowSpec& spec, WebKitWebContext* context,
                  const std::vector<std::string>& page_scripts);
// Puts the model's menu bar in the window's place for it (none, or a window made without
// a bar: the place stays empty). The window keeps its size; the web view takes the rest.
void install_menu_bar(WindowState& s, const std::optional<Menu>& model);
// Sizes the window so that its web view gets this size below the menu bar: its first
// size when it is made, else a resize.
void size_for_view(WindowState& s, LogicalSize view, bool at_creation);
// The height of the window's menu bar (0 without one), in the window's units.
int menu_bar_height(const WindowState& s);
// The web view's size, in physical pixels: the window's, less the menu bar.
PhysicalSize view_size(const WindowState& s);
// Shows the window and brings it forward with the activation token or the user's time.
void present_window(WindowState& s);
// The signals the window reports through (window_signals.cpp).
void connect_window_signals(WindowState& s);
// The window's pixels as a pixbuf-backed icon; empty when they do not match its size.
GObjectPtr<GdkPixbuf> pixbuf_from_icon(const Icon& icon);

}  // namespace host::gtk
