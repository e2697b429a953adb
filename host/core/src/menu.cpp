/*
 * Builds MenuItem values of each kind and checks a whole Menu before any backend gets it.
 * validate_menu walks the tree recursively with one set of ids shared by every level, so an id
 * must be unique across all submenus, not just among siblings. Each failed rule returns at once as
 * invalid_argument, naming the item by its id, or by its text when it has none.
 */
#include "host/menu.hpp"

#include <set>

#include "host/accelerator.hpp"

namespace host {
namespace {

const char* kind_name(MenuKind kind) {
  switch (kind) {
    case MenuKind::item:
      return "item";
    case MenuKind::check:
      return "check item";
    case MenuKind::predefined:
      return "predefined item";
    case MenuKind::separator:
      return "separator";
    case MenuKind::submenu:
      return "submenu";
  }
  // Reached only for a value outside the enumerators.
  return "item";
}

Error bad_item(const MenuItem& item, const std::string& why) {
  // Items without an id, such as submenus and separators, are named by their text instead.
  const std::string& name = item.id.empty() ? item.text : item.id;
  return error(ErrorKind::invalid_argument, "menu item \"" + name + "\": " + why);
}

bool has_id(MenuKind kind) {
  return kind == MenuKind::item || kind == MenuKind::check;
}

bool takes_accelerator(MenuKind kind) {
  return kind != MenuKind::separator && kind != MenuKind::submenu;
}

Result<void> validate_items(const std::vector<MenuItem>& items, std::set<std::string>& ids) {
  for (const MenuItem& item : items) {
    // Only plain and check items carry an id, and they must have one; every other kind must leave
    // it empty.
    if (has_id(item.kind)) {
      if (item.id.empty()) return bad_item(item, "no id");
      // set::insert returns false for an id already seen anywhere earlier in the walk.
      if (!ids.insert(item.id).second) return bad_item(item, "the id is used twice");
    } else if (!item.id.empty()) {
      return bad_item(item, std::string("a ") + kind_name(item.kind) + " has no id");
    }
    if (item.kind != MenuKind::submenu && !item.children.empty())
      return bad_item(item, "only a submenu has children");
    if (!takes_accelerator(item.kind) && item.accelerator)
      return bad_item(item, std::string("a ") + kind_name(item.kind) + " has no accelerator");
    // Judged here for every backend: none may accept a text that another would refuse.
    if (item.accelerator && !parse_accelerator(*item.accelerator))
      return bad_item(item, "unknown accelerator \"" + *item.accelerator + "\"");
    if (item.icon) {
      if (item.kind == MenuKind::separator) return bad_item(item, "a separator has no icon");
      if (!item.icon->is_whole()) return bad_item(item, "the icon is not width × height RGBA pixels");
    }
    // Children share the same id set, so a duplicate between a submenu and the top level is caught
    // too.
    HOST_TRY(validate_items(item.children, ids));
  }
  return {};
}

}  // namespace

MenuItem MenuItem::item(std::string id, std::string text, bool enabled,
                        std::optional<std::string> accelerator) {
  MenuItem m;
  m.kind = MenuKind::item;
  m.id = std::move(id);
  m.text = std::move(text);
  m.enabled = enabled;
  m.accelerator = std::move(accelerator);
  return m;
}

MenuItem MenuItem::check(std::string id, std::string text, bool enabled, bool checked,
                         std::optional<std::string> accelerator) {
  // Built as a plain item first, so id, text, enabled and accelerator are set the same way, and
  // then turned into a check item.
  MenuItem m = item(std::move(id), std::move(text), enabled, std::move(accelerator));
  m.kind = MenuKind::check;
  m.checked = checked;
  return m;
}

MenuItem MenuItem::predefined(Predefined role, std::string text) {
  MenuItem m;
  m.kind = MenuKind::predefined;
  m.role = role;
  m.text = std::move(text);
  // A predefined role comes with its default accelerator, which validate_items then parses like
  // any other.
  m.accelerator = predefined_accelerator(role);
  return m;
}

MenuItem MenuItem::separator() {
  MenuItem m;
  m.kind = MenuKind::separator;
  return m;
}

MenuItem MenuItem::submenu(std::string text, std::vector<MenuItem> children, bool enabled) {
  MenuItem m;
  m.kind = MenuKind::submenu;
  m.text = std::move(text);
  m.enabled = enabled;
  m.children = std::move(children);
  return m;
}

Result<void> validate_menu(const Menu& menu) {
  std::set<std::string> ids;
  return validate_items(menu.items, ids);
}

std::optional<std::string> predefined_accelerator(Predefined which) {
  switch (which) {
    case Predefined::undo:
      return "Ctrl+Z";
    case Predefined::redo:
      return "Ctrl+Y";
    case Predefined::cut:
      return "Ctrl+X";
    case Predefined::copy:
      return "Ctrl+C";
    case Predefined::paste:
      return "Ctrl+V";
    case Predefined::select_all:
      return "Ctrl+A";
    case Predefined::quit:
    case Predefined::fullscreen:
      // These roles get no default accelerator.
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace host
