// Menus a page builds: menus and items are resources of the page, arranged as a tree and
// turned into the framework's menu model when the page installs a menu as the
// application's menu bar or as its window's own. A change to an installed menu re-installs
// that bar whole, as every menu change does. The installed items' ids are the page's own under
// "page:<window>:", so they never meet the program's ids; a click on one (in the bar, a tray or a pop-up) is
// told to its page as the event "menu" with {id}.
#include <algorithm>

#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "page_objects.hpp"

namespace host::commands {
namespace {

// For example, window "main" and item id "save" give "page:main:save".
std::string installed_id(const MenuNode& node) {
  return "page:" + node.window + ":" + node.item.id;
}

// Copies a node into the framework's menu model, recursively. Items with no id, such as
// separators, keep their empty id. For a check item, the mark the core holds under the installed
// id replaces the node's stored mark; when the item is not installed, that lookup fails and the
// stored mark stays.
MenuItem to_item(const App& app, const MenuNode& node) {
  MenuItem item = node.item;
  if (!item.id.empty()) {
    item.id = installed_id(node);
    // A click flips the installed mark: that one counts.
    if (item.kind == MenuKind::check) {
      auto mark = app.menu_item_checked(item.id);
      if (mark.ok()) item.checked = mark.value();
    }
  }
  // The copied item's own children are discarded and rebuilt from the node tree, which is the one
  // the commands edit.
  item.children.clear();
  for (const auto& child : node.children) item.children.push_back(to_item(app, *child));
  return item;
}

}  // namespace

// The root node carries no item of its own; only its children become top-level entries.
Menu to_menu(const App& app, const MenuNode& menu) {
  Menu out;
  for (const auto& child : menu.children) out.items.push_back(to_item(app, *child));
  return out;
}

// Searches depth first by pointer identity; the menu itself does not count as contained.
bool contains(const MenuNode& menu, const MenuNode* node) {
  for (const auto& child : menu.children)
    if (child.get() == node || contains(*child, node)) return true;
  return false;
}

namespace {

Result<std::shared_ptr<MenuNode>> node_arg(Invoke& call, const char* name) {
  const uint32_t id = HOST_TRY(id_arg(call.args(), name));
  // The lookup is scoped to the caller's window label.
  auto node = call.app().core()->page_resources.get<MenuNode>(call.window().label(), id);
  if (!node) return error(ErrorKind::not_found, "no menu or menu item " + std::to_string(id));
  return node;
}

Result<std::shared_ptr<MenuNode>> menu_arg(Invoke& call) {
  auto node = HOST_TRY(node_arg(call, "rid"));
  // A menu or a submenu item is accepted, that is, any node that can hold children.
  if (!node->is_menu && node->item.kind != MenuKind::submenu)
    return error(ErrorKind::invalid_argument, "resource " + call.args()["rid"].dump() + " holds no items");
  return node;
}

Result<std::shared_ptr<MenuNode>> item_arg(Invoke& call) {
  auto node = HOST_TRY(node_arg(call, "rid"));
  if (node->is_menu)
    return error(ErrorKind::invalid_argument,
                 "resource " + call.args()["rid"].dump() + " is a menu, not an item");
  return node;
}

// Missing or null items give an empty list. Each element must be a positive integer naming one of
// the caller's item nodes, so 0 and a menu's number are both refused.
Result<std::vector<std::shared_ptr<MenuNode>>> items_arg(Invoke& call) {
  const auto& args = call.args();
  auto it = args.is_object() ? args.find("items") : args.end();
  std::vector<std::shared_ptr<MenuNode>> items;
  if (it == args.end() || it->is_null()) return items;
  if (!it->is_array())
    return error(ErrorKind::invalid_argument, "invalid argument items: expected menu items");
  for (const auto& rid : *it) {
    auto node =
        rid.is_number_integer() && rid.get<int64_t>() > 0
            ? call.app().core()->page_resources.get<MenuNode>(call.window().label(), rid.get<uint32_t>())
            : nullptr;
    // The first bad element rejects the whole list, so no caller inserts only part of it.
    if (!node || node->is_menu) return error(ErrorKind::not_found, "no menu item " + rid.dump());
    items.push_back(std::move(node));
  }
  return items;
}

// The page's menu installed as the application's bar, if it is.
std::shared_ptr<MenuNode> installed_menu(AppCore& core) {
  std::lock_guard lock(core.menu_mutex);
  // The record is a weak reference, so a menu the page has released yields null here.
  return std::static_pointer_cast<MenuNode>(core.installed_page_menu.lock());
}

// The calling page's menu that is its window's own bar, if one is.
std::shared_ptr<MenuNode> window_menu(Invoke& call) {
  AppCore& core = *call.app().core();
  std::lock_guard lock(core.menu_mutex);
  auto it = core.page_window_menus.find(call.window().label());
  if (it == core.page_window_menus.end()) return nullptr;
  // The per-window record is weak as well; an expired one gives null.
  return std::static_pointer_cast<MenuNode>(it->second.lock());
}

Result<void> install_window_menu(Invoke& call, const std::shared_ptr<MenuNode>& menu) {
  Window window = call.window();
  // The backend is changed first and the record is written only on success, so a refused menu
  // leaves the previous record.
  HOST_TRY(window.set_menu(to_menu(call.app(), *menu)));
  AppCore& core = *call.app().core();
  std::lock_guard lock(core.menu_mutex);
  core.page_window_menus[window.label()] = menu;
  return {};
}

bool holds(const std::shared_ptr<MenuNode>& menu, const MenuNode& node) {
  // True when the node is the menu itself or anywhere inside its tree.
  return menu && (menu.get() == &node || contains(*menu, &node));
}

// After a change: the page's trays and the bars show the installed page menus as they now
// are.
Result<nlohmann::json> changed(Invoke& call, const MenuNode& node) {
  // The trays are refreshed first; if that fails, neither bar is re-installed.
  HOST_TRY(refresh_page_trays(call, node));
  App app = call.app();
  // The caller's window bar is re-installed only when it holds the changed node.
  if (auto own = window_menu(call); holds(own, node)) HOST_TRY(install_window_menu(call, own));
  auto menu = installed_menu(*app.core());
  if (!holds(menu, node)) return nlohmann::json(nullptr);
  // The application bar is set again whole, and the record is refreshed only after that succeeds.
  HOST_TRY(app.set_menu(to_menu(app, *menu)));
  std::lock_guard lock(app.core()->menu_mutex);
  app.core()->installed_page_menu = menu;
  return nlohmann::json(nullptr);
}

// The image a page gave an item of this kind ("icon": an image's number); none for null.
Result<std::optional<Icon>> icon_arg(Invoke& call, MenuKind kind) {
  const auto& args = call.args();
  // A missing or null icon gives none, not an error.
  if (!args.is_object() || !args.contains("icon") || args["icon"].is_null()) return std::optional<Icon>();
  const uint32_t rid = HOST_TRY(id_arg(args, "icon"));
  auto image = call.app().core()->page_resources.get<ImageResource>(call.window().label(), rid);
  if (!image) return error(ErrorKind::not_found, "no image " + std::to_string(rid));
  // The image is looked up before the kind is checked, so a separator given a missing image
  // reports not_found.
  if (kind == MenuKind::separator) return error(ErrorKind::invalid_argument, "a separator has no icon");
  // The item takes its own copy of the image's pixels.
  return std::optional<Icon>(image->image);
}

Result<MenuItem> new_item(const nlohmann::json& args) {
  static const std::map<std::string, MenuKind> kinds{{"item", MenuKind::item},
                                                     {"check", MenuKind::check},
                                                     {"predefined", MenuKind::predefined},
                                                     {"separator", MenuKind::separator},
                                                     {"submenu", MenuKind::submenu}};
  static const std::map<std::string, Predefined> roles{{"quit", Predefined::quit},
                                                       {"undo", Predefined::undo},
                                                       {"redo", Predefined::redo},
                                                       {"cut", Predefined::cut},
                                                       {"copy", Predefined::copy},
                                                       {"paste", Predefined::paste},
                                                       {"select_all", Predefined::select_all},
                                                       {"fullscreen", Predefined::fullscreen}};
  // The kind is required, and it must be one of the five names above.
  const auto kind_name = HOST_TRY(string_arg(args, "kind"));
  auto kind = kinds.find(kind_name);
  if (kind == kinds.end()) return error(ErrorKind::invalid_argument, "unknown menu item kind " + kind_name);
  MenuItem item;
  item.kind = kind->second;
  if (item.kind == MenuKind::predefined) {
    const auto role_name = HOST_TRY(string_arg(args, "role"));
    auto role = roles.find(role_name);
    if (role == roles.end())
      return error(ErrorKind::invalid_argument, "unknown predefined item " + role_name);
    // A predefined item is replaced whole by the role's item with empty text, so the text below
    // overrides it only when one is given.
    item = MenuItem::predefined(role->second, "");
  }
  // Only plain and check items take an id from the page; the other kinds keep an empty id.
  if (item.kind == MenuKind::item || item.kind == MenuKind::check) item.id = HOST_TRY(string_arg(args, "id"));
  item.text = HOST_TRY(optional_string_arg(args, "text")).value_or(item.text);
  if (args.contains("enabled")) item.enabled = HOST_TRY(bool_arg(args, "enabled"));
  // The checked argument is ignored for every kind except check.
  if (item.kind == MenuKind::check && args.contains("checked"))
    item.checked = HOST_TRY(bool_arg(args, "checked"));
  // The accelerator is set only when one is given and is not null.
  if (auto accelerator = HOST_TRY(optional_string_arg(args, "accelerator"))) item.accelerator = *accelerator;
  return item;
}

// Where the page's id names an item of the tree, searched depth first.
std::shared_ptr<MenuNode> find_by_id(const MenuNode& menu, const std::string& id) {
  for (const auto& child : menu.children) {
    // An empty id never matches, so separators and submenus are never found this way.
    if (!child->item.id.empty() && child->item.id == id) return child;
    if (auto found = find_by_id(*child, id)) return found;
  }
  return nullptr;
}

const char* kind_name(MenuKind kind) {
  switch (kind) {
    case MenuKind::item:
      return "item";
    case MenuKind::check:
      return "check";
    case MenuKind::predefined:
      return "predefined";
    case MenuKind::separator:
      return "separator";
    case MenuKind::submenu:
      return "submenu";
  }
  // Reached only for a value outside the enumeration.
  return "item";
}

uint32_t keep(Invoke& call, const std::shared_ptr<MenuNode>& node) {
  // The number is also stored on the node so that the items, get and window_menu commands can
  // report it.
  node->rid = call.app().core()->page_resources.add(call.window().label(), node);
  return node->rid;
}

// Puts items into a menu at a place; an item is in one menu at a time.
Result<nlohmann::json> place(Invoke& call, std::optional<size_t> at_end_or, bool front) {
  auto menu = HOST_TRY(menu_arg(call));
  auto items = HOST_TRY(items_arg(call));
  // A given position wins; otherwise items go at the front or at the end. With 3 children,
  // position 3 appends and position 4 is rejected.
  size_t at = front ? 0 : menu->children.size();
  if (at_end_or) {
    if (*at_end_or > menu->children.size())
      return error(ErrorKind::invalid_argument,
                   "position " + std::to_string(*at_end_or) + " is past the end");
    at = *at_end_or;
  }
  // An item that is the menu itself, or that contains it, would make the tree hold itself, so the
  // whole call is refused before any insert.
  for (const auto& item : items)
    if (item.get() == menu.get() || contains(*item, menu.get()))
      return error(ErrorKind::invalid_argument, "a submenu cannot hold itself");
  menu->children.insert(menu->children.begin() + std::ptrdiff_t(at), items.begin(), items.end());
  return changed(call, *menu);
}

}  // namespace

void add_menu_commands(Table& table) {
  table.add("host:menu.new", [](Invoke& c) -> Result<nlohmann::json> {
    // The new menu belongs to the caller's window, and its initial items go through the same
    // checks as append.
    auto menu = std::make_shared<MenuNode>();
    menu->is_menu = true;
    menu->window = c.window().label();
    menu->children = HOST_TRY(items_arg(c));
    return nlohmann::json{{"rid", keep(c, menu)}};
  });
  table.add("host:menu.item_new", [](Invoke& c) -> Result<nlohmann::json> {
    auto node = std::make_shared<MenuNode>();
    node->window = c.window().label();
    node->item = HOST_TRY(new_item(c.args()));
    // Only a submenu takes child items at creation.
    if (node->item.kind == MenuKind::submenu) node->children = HOST_TRY(items_arg(c));
    // The icon is read after the kind is known, so a separator given an icon is refused.
    node->item.icon = HOST_TRY(icon_arg(c, node->item.kind));
    return nlohmann::json{{"rid", keep(c, node)}};
  });
  table.add("host:menu.append", [](Invoke& c) { return place(c, std::nullopt, false); });
  table.add("host:menu.prepend", [](Invoke& c) { return place(c, std::nullopt, true); });
  table.add("host:menu.insert", [](Invoke& c) -> Result<nlohmann::json> {
    // The position is read as a non-negative whole number of up to 32 bits, then checked against
    // the menu's size in place.
    return place(c, HOST_TRY(id_arg(c.args(), "position")), false);
  });
  table.add("host:menu.remove", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(menu_arg(c));
    auto item = HOST_TRY(node_arg(c, "item"));
    // Items are matched by pointer identity, so the node must be the very child in this menu.
    auto it = std::find(menu->children.begin(), menu->children.end(), item);
    if (it == menu->children.end()) return error(ErrorKind::not_found, "the item is not in this menu");
    menu->children.erase(it);
    return changed(c, *menu);
  });
  table.add("host:menu.remove_at", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(menu_arg(c));
    const auto at = HOST_TRY(id_arg(c.args(), "position"));
    // The position must name an existing child; a position equal to the size, which insert
    // accepts, is rejected here.
    if (at >= menu->children.size())
      return error(ErrorKind::invalid_argument, "position " + std::to_string(at) + " is past the end");
    menu->children.erase(menu->children.begin() + std::ptrdiff_t(at));
    return changed(c, *menu);
  });
  table.add("host:menu.items", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(menu_arg(c));
    auto items = nlohmann::json::array();
    // Each child reports its resource number, its kind's name, its id and its text.
    for (const auto& child : menu->children)
      items.push_back({{"rid", child->rid},
                       {"kind", kind_name(child->item.kind)},
                       {"id", child->item.id},
                       {"text", child->item.text}});
    return items;
  });
  table.add("host:menu.get", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(menu_arg(c));
    auto found = find_by_id(*menu, HOST_TRY(string_arg(c.args(), "id")));
    // Answers null when no item in the tree has that id.
    return found ? nlohmann::json{{"rid", found->rid}} : nlohmann::json(nullptr);
  });
  table.add("host:menu.set_as_app_menu", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(node_arg(c, "rid"));
    // A submenu item is refused here even though it holds items; only a node made as a menu can be
    // the bar.
    if (!menu->is_menu) return error(ErrorKind::invalid_argument, "only a menu can be the menu bar");
    App app = c.app();
    // The backend is set first and the record is written only on success, as in changed.
    HOST_TRY(app.set_menu(to_menu(app, *menu)));
    std::lock_guard lock(app.core()->menu_mutex);
    app.core()->installed_page_menu = menu;
    return nlohmann::json(nullptr);
  });
  table.add("host:menu.set_as_window_menu", [](Invoke& c) -> Result<nlohmann::json> {
    // Only an explicit null rid clears the window's bar; a missing rid falls through to node_arg
    // and is rejected.
    if (c.args().is_object() && c.args().contains("rid") && c.args()["rid"].is_null()) {
      // None: the window shows the application's bar again.
      Window window = c.window();
      HOST_TRY(window.set_menu(std::nullopt));
      return nlohmann::json(nullptr);
    }
    auto menu = HOST_TRY(node_arg(c, "rid"));
    if (!menu->is_menu) return error(ErrorKind::invalid_argument, "only a menu can be the menu bar");
    HOST_TRY(install_window_menu(c, menu));
    return nlohmann::json(nullptr);
  });
  table.add("host:menu.window_menu", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = window_menu(c);
    return menu ? nlohmann::json{{"rid", menu->rid}} : nlohmann::json(nullptr);
  });
  table.add("host:menu.popup", [](Invoke& c) -> Result<nlohmann::json> {
    auto menu = HOST_TRY(menu_arg(c));
    std::optional<LogicalPosition> at;
    // The position is optional; when given, it must be an object with numeric x and y.
    if (const auto& args = c.args(); args.contains("at") && !args["at"].is_null()) {
      if (!args["at"].is_object())
        return error(ErrorKind::invalid_argument, "invalid argument at: expected {x, y}");
      at = LogicalPosition{HOST_TRY(number_arg(args["at"], "x")), HOST_TRY(number_arg(args["at"], "y"))};
    }
    Window window = c.window();
    // The menu is built from the tree at the moment of the call and shown at the given logical
    // position, or with no position when none was given.
    HOST_TRY(window.popup_menu(to_menu(c.app(), *menu), at));
    return nlohmann::json(nullptr);
  });
  table.add("host:menu.text", [](Invoke& c) -> Result<nlohmann::json> {
    return nlohmann::json(HOST_TRY(item_arg(c))->item.text);
  });
  table.add("host:menu.set_text", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    item->item.text = HOST_TRY(string_arg(c.args(), "text"));
    return changed(c, *item);
  });
  table.add("host:menu.is_enabled", [](Invoke& c) -> Result<nlohmann::json> {
    return nlohmann::json(HOST_TRY(item_arg(c))->item.enabled);
  });
  table.add("host:menu.set_enabled", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    item->item.enabled = HOST_TRY(bool_arg(c.args(), "enabled"));
    return changed(c, *item);
  });
  table.add("host:menu.is_checked", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    if (item->item.kind != MenuKind::check) return error(ErrorKind::invalid_argument, "not a check item");
    auto mark = c.app().menu_item_checked(installed_id(*item));
    // The mark held for an installed item is preferred; otherwise the stored mark is answered.
    return nlohmann::json(mark.ok() ? mark.value() : item->item.checked);
  });
  table.add("host:menu.set_checked", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    if (item->item.kind != MenuKind::check) return error(ErrorKind::invalid_argument, "not a check item");
    item->item.checked = HOST_TRY(bool_arg(c.args(), "checked"));
    // Installed: the core holds the mark and tells the backend.
    if (c.app().menu_item_checked(installed_id(*item)).ok())
      HOST_TRY(c.app().set_menu_item_checked(installed_id(*item), item->item.checked));
    return nlohmann::json(nullptr);
  });
  table.add("host:menu.icon", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    if (!item->item.icon) return nlohmann::json(nullptr);
    // A new image of the page's, as image.new would make it: the page may release it.
    const uint32_t rid = c.app().core()->page_resources.add(
        c.window().label(), std::make_shared<ImageResource>(*item->item.icon));
    return nlohmann::json{{"rid", rid}};
  });
  table.add("host:menu.set_icon", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    auto icon = HOST_TRY(icon_arg(c, item->item.kind));
    const auto before = item->item.icon;
    item->item.icon = std::move(icon);
    auto done = changed(c, *item);
    // Only the item's icon is put back; whatever changed applied before it failed is not undone
    // here.
    if (!done) item->item.icon = before;  // a refused icon leaves the item as it was
    return done;
  });
  table.add("host:menu.set_accelerator", [](Invoke& c) -> Result<nlohmann::json> {
    auto item = HOST_TRY(item_arg(c));
    auto accelerator = HOST_TRY(optional_string_arg(c.args(), "accelerator"));
    const auto before = item->item.accelerator;
    // A missing or null accelerator clears it.
    item->item.accelerator = accelerator;
    auto done = changed(c, *item);
    if (!done) item->item.accelerator = before;  // a refused accelerator leaves the item as it was
    return done;
  });
}

}  // namespace host::commands
