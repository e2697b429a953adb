// The menu model of the menu bar and the tray menu: plain values, built anywhere and
// checked once, when they are installed (App::set_menu, App::create_tray).
//
//   host::Menu bar{{host::MenuItem::submenu("&Fichier", {
//       host::MenuItem::item("new-chat", "&Nouvelle discussion", true, "CmdOrCtrl+N"),
//       host::MenuItem::check("mobile-view", "Vue &mobile", true, false),
//       host::MenuItem::separator(),
//       host::MenuItem::predefined(host::Predefined::quit, "&Quitter")})}};
//   HOST_TRY(app.set_menu(std::move(bar)));
//
// Texts mark their mnemonic with '&' ("&&" is a plain '&'). One id is one check mark,
// wherever it is shown: the application reads and sets it through App by id.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/icon.hpp"
#include "host/result.hpp"

namespace host {

enum class MenuKind { item, check, predefined, separator, submenu };
enum class Predefined { quit, undo, redo, cut, copy, paste, select_all, fullscreen };

struct MenuItem {
  MenuKind kind = MenuKind::item;
  std::string id;  // plain and check items only: what menu listeners hear
  std::string text;
  bool enabled = true;
  bool checked = false;                    // check items
  std::optional<std::string> accelerator;  // "CmdOrCtrl+Shift+I" (host/accelerator.hpp)
  Predefined role = Predefined::quit;      // predefined items
  std::optional<Icon> icon;                // beside the text; not on separators
  std::vector<MenuItem> children;          // submenus

  static MenuItem item(std::string id, std::string text, bool enabled = true,
                       std::optional<std::string> accelerator = std::nullopt);
  static MenuItem check(std::string id, std::string text, bool enabled, bool checked,
                        std::optional<std::string> accelerator = std::nullopt);
  // Carries the role's usual accelerator (predefined_accelerator).
  static MenuItem predefined(Predefined role, std::string text);
  static MenuItem separator();
  static MenuItem submenu(std::string text, std::vector<MenuItem> children, bool enabled = true);

  bool operator==(const MenuItem&) const = default;
};

// The name the shell's state records still use for a check item's value.
using CheckMenuItem = MenuItem;

// A menu bar: an ordered list of submenus. A tray menu: an ordered list of items.
struct Menu {
  std::vector<MenuItem> items;
  bool operator==(const Menu&) const = default;
};

// What an install checks, the same on every backend: plain and check items have an id,
// unique in the menu; the other kinds have none; only submenus have children; separators
// and submenus have no accelerator, and every other accelerator is one parse_accelerator
// reads (host/accelerator.hpp); separators have no icon, and an icon is width × height
// RGBA pixels. The error (ErrorKind::invalid_argument) names the first bad item.
Result<void> validate_menu(const Menu& menu);

// The accelerator a predefined editing item carries ("Ctrl+C" for copy), if any.
std::optional<std::string> predefined_accelerator(Predefined which);

}  // namespace host
