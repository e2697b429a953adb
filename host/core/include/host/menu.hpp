// Menu model shared by the menu bar and the tray menu. Items are shared handles: one
// check item placed in several bars keeps one check mark everywhere.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/result.hpp"

namespace host {

enum class MenuKind { item, check, predefined, separator, submenu };
enum class Predefined { quit, undo, redo, cut, copy, paste, select_all, fullscreen };

struct MenuNode;

class MenuItem {
 public:
  MenuItem() = default;
  explicit MenuItem(std::shared_ptr<MenuNode> node) : node_(std::move(node)) {}

  MenuKind kind() const;
  const std::string& id() const;
  const std::string& text() const;
  bool enabled() const;
  const std::optional<std::string>& accelerator() const;
  Predefined predefined() const;
  const std::vector<MenuItem>& children() const;

  // Check items: the host flips the mark itself before a click reaches the shell.
  bool is_checked() const;
  Result<void> set_checked(bool checked);

  const std::shared_ptr<MenuNode>& node() const { return node_; }
  bool operator==(const MenuItem& o) const { return node_ == o.node_; }

 private:
  std::shared_ptr<MenuNode> node_;
};

using CheckMenuItem = MenuItem;
using Submenu = MenuItem;

// A menu bar: an ordered list of submenus. A tray menu: an ordered list of items.
struct Menu {
  std::vector<MenuItem> items;
};

// Creates menu elements. Obtained from App::menus(); creation can fail on a backend.
class MenuFactory {
 public:
  explicit MenuFactory(std::shared_ptr<struct AppCore> app) : app_(std::move(app)) {}

  Result<MenuItem> item(std::string id, std::string text, bool enabled,
                        std::optional<std::string> accelerator = std::nullopt);
  Result<CheckMenuItem> check_item(std::string id, std::string text, bool enabled, bool checked,
                                   std::optional<std::string> accelerator = std::nullopt);
  Result<MenuItem> predefined(Predefined which, std::string text);
  Result<MenuItem> separator();
  Result<Submenu> submenu(std::string text, bool enabled, std::vector<MenuItem> children);
  Result<Menu> menu(std::vector<MenuItem> items);

 private:
  Result<MenuItem> make(MenuNode node);
  std::shared_ptr<struct AppCore> app_;
};

// The accelerator a predefined editing item carries ("Ctrl+C" for copy), if any.
std::optional<std::string> predefined_accelerator(Predefined which);

}  // namespace host
