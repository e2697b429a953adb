// The notification-area icon.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/icon.hpp"
#include "host/menu.hpp"
#include "host/result.hpp"

namespace host {

class App;

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };
enum class TrayEventKind { click, double_click, enter, move, leave };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
};

struct TraySpec {
  Icon icon;
  std::string tooltip;
  std::string title;         // the name hosts show beside or for the icon; the tooltip when empty
  std::optional<Menu> menu;  // checked by App::create_tray; its marks are read through App
  bool menu_on_left_click = true;
  bool visible = true;  // hidden: the notification area does not list it
  std::function<void(App&, const TrayEvent&)> on_event;
};

struct TrayCore;

class TrayIcon {
 public:
  TrayIcon() = default;
  explicit TrayIcon(std::shared_ptr<TrayCore> core) : core_(std::move(core)) {}
  const TraySpec& spec() const;

  // What the icon shows, replaced after it was created; the notification area sees each
  // change at once. A menu is checked as App::create_tray checks it, an image as it was at
  // creation; a refusal (ErrorKind::invalid_argument) leaves the icon as it was. Marks and
  // texts of single items change through App (set_menu_item_checked, set_menu_item_text).
  Result<void> set_menu(std::optional<Menu> menu);
  Result<void> set_tooltip(std::string tooltip);
  Result<void> set_icon(Icon icon);
  Result<void> set_title(std::string title);
  Result<void> set_visible(bool visible);
  Result<void> set_menu_on_left_click(bool on_left_click);
  // The icon leaves the notification area for good; later calls answer
  // ErrorKind::destroyed.
  Result<void> remove();

 private:
  std::shared_ptr<TrayCore> core_;
};

}  // namespace host
