// The objects a page makes that other owners' commands take as arguments: images (a tray's
// icon) and menus (the bar's, a tray's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/app.hpp"
#include "host/detail/page_resources.hpp"
#include "host/icon.hpp"
#include "host/invoke.hpp"
#include "host/menu.hpp"
#include "host/result.hpp"

namespace host::commands {

struct ImageResource final : PageResource {
  explicit ImageResource(Icon image) : image(std::move(image)) {}
  Icon image;
};

struct MenuNode final : PageResource {
  bool is_menu = false;  // a menu (a list of items), else one item
  std::string window;    // whose page made it
  MenuItem item;         // for items: its kind, id, text, marks and accelerator
  std::vector<std::shared_ptr<MenuNode>> children;
  uint32_t rid = 0;
};

// The menu as the framework's model shows it, its ids under "page:<window>:".
Menu to_menu(const App& app, const MenuNode& menu);
// Whether node is in menu's tree (below it).
bool contains(const MenuNode& menu, const MenuNode* node);
// After a change to node: every tray of the calling page whose menu holds it shows it anew.
Result<void> refresh_page_trays(Invoke& call, const MenuNode& node);

}  // namespace host::commands
