// Tray icons a page makes: each is a resource of the page, with an id of the page's own,
// shown with the page's image and menu; it leaves the notification area when the page
// releases it, removes it, or is gone.
#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "page_objects.hpp"

namespace host::commands {
namespace {

// Kept in the page resource table under the calling page's label, so dropping the resource or the
// page runs release.
struct PageTray final : PageResource {
  // rid is the number the resource table gives on add; id is the page's own name, or rid in
  // decimal when none was given.
  uint32_t rid = 0;
  std::string id;
  TrayIcon icon;
  // Kept so that refresh_page_trays can find trays whose menu holds a changed node. Null when the
  // tray shows no menu.
  std::shared_ptr<MenuNode> menu;
  // A failed removal is dropped, since release returns nothing.
  void release() override { ignore_failure(icon.remove()); }
};

Result<std::shared_ptr<PageTray>> tray_arg(Invoke& call) {
  const uint32_t rid = HOST_TRY(id_arg(call.args(), "rid"));
  // The lookup is under the calling window's label, so another page's rid gives not_found.
  auto tray = call.app().core()->page_resources.get<PageTray>(call.window().label(), rid);
  if (!tray) return error(ErrorKind::not_found, "no tray icon " + std::to_string(rid));
  return tray;
}

// The calling page's tray with this id.
std::shared_ptr<PageTray> by_id(Invoke& call, const std::string& id) {
  // Linear scan of the caller's trays; the first one with a matching id is returned.
  for (auto& tray : call.app().core()->page_resources.all<PageTray>(call.window().label()))
    if (tray->id == id) return tray;
  return nullptr;
}

// The image a page gave ("icon": an image's number), or the program's own icon for null.
Result<Icon> icon_arg(Invoke& call) {
  const auto& args = call.args();
  // A missing or null "icon" falls back to the program's default icon. If the program has none,
  // this is an invalid_argument error.
  if (!args.is_object() || !args.contains("icon") || args["icon"].is_null()) {
    const auto& fallback = call.app().core()->context.default_icon;
    if (!fallback) return error(ErrorKind::invalid_argument, "invalid argument icon: expected an image");
    return *fallback;
  }
  const uint32_t rid = HOST_TRY(id_arg(args, "icon"));
  auto image = call.app().core()->page_resources.get<ImageResource>(call.window().label(), rid);
  if (!image) return error(ErrorKind::not_found, "no image " + std::to_string(rid));
  return image->image;
}

// The menu a page gave ("menu": a menu's number), or none for null.
Result<std::shared_ptr<MenuNode>> menu_arg(Invoke& call) {
  const auto& args = call.args();
  if (!args.is_object() || !args.contains("menu") || args["menu"].is_null())
    return std::shared_ptr<MenuNode>();
  const uint32_t rid = HOST_TRY(id_arg(args, "menu"));
  auto menu = call.app().core()->page_resources.get<MenuNode>(call.window().label(), rid);
  // A node with that number that is an item rather than a menu is reported as not_found, the same
  // as a missing one.
  if (!menu || !menu->is_menu) return error(ErrorKind::not_found, "no menu " + std::to_string(rid));
  return menu;
}

std::optional<Menu> shown_menu(Invoke& call, const std::shared_ptr<MenuNode>& menu) {
  // No menu gives nullopt, which the tray calls take as "show no menu".
  if (!menu) return std::nullopt;
  return to_menu(call.app(), *menu);
}

}  // namespace

Result<void> refresh_page_trays(Invoke& call, const MenuNode& node) {
  // The whole menu is rebuilt for each affected tray. The first failing set_menu returns at once,
  // leaving later trays unrefreshed.
  for (auto& tray : call.app().core()->page_resources.all<PageTray>(call.window().label()))
    if (tray->menu && (tray->menu.get() == &node || contains(*tray->menu, &node)))
      HOST_TRY(tray->icon.set_menu(to_menu(call.app(), *tray->menu)));
  return {};
}

void add_tray_commands(Table& table) {
  table.add("host:tray.new", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = std::make_shared<PageTray>();
    TraySpec spec;
    // Every argument is parsed, and the duplicate id check runs, before create_tray, so any
    // failure up to that point leaves no icon behind.
    spec.icon = HOST_TRY(icon_arg(c));
    tray->menu = HOST_TRY(menu_arg(c));
    spec.menu = shown_menu(c, tray->menu);
    spec.tooltip = HOST_TRY(optional_string_arg(c.args(), "tooltip")).value_or("");
    spec.title = HOST_TRY(optional_string_arg(c.args(), "title")).value_or("");
    // Set only when the key is present; otherwise the TraySpec default stays.
    if (c.args().contains("menu_on_left_click"))
      spec.menu_on_left_click = HOST_TRY(bool_arg(c.args(), "menu_on_left_click"));
    auto id = HOST_TRY(optional_string_arg(c.args(), "id"));
    if (id && by_id(c, *id))
      return error(ErrorKind::invalid_argument, "a tray icon with id \"" + *id + "\" exists");
    tray->icon = HOST_TRY(c.app().create_tray(std::move(spec)));
    // The rid exists only after the add, so the default id is set afterwards. For example, no "id"
    // and rid 3 gives id "3".
    tray->rid = c.app().core()->page_resources.add(c.window().label(), tray);
    tray->id = id.value_or(std::to_string(tray->rid));
    return nlohmann::json{{"rid", tray->rid}, {"id", tray->id}};
  });
  table.add("host:tray.get_by_id", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = by_id(c, HOST_TRY(string_arg(c.args(), "id")));
    return tray ? nlohmann::json{{"rid", tray->rid}} : nlohmann::json(nullptr);
  });
  table.add("host:tray.remove_by_id", [](Invoke& c) -> Result<nlohmann::json> {
    const auto id = HOST_TRY(string_arg(c.args(), "id"));
    auto tray = by_id(c, id);
    if (!tray) return error(ErrorKind::not_found, "no tray icon with id \"" + id + "\"");
    // Releasing through the table runs PageTray::release, which takes the icon out of the
    // notification area.
    c.app().core()->page_resources.release(c.window().label(), tray->rid);
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_icon", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    HOST_TRY(tray->icon.set_icon(HOST_TRY(icon_arg(c))));
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_menu", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    auto menu = HOST_TRY(menu_arg(c));
    // The icon is updated first, and the stored menu is replaced only on success, so tray->menu
    // keeps matching what is shown.
    HOST_TRY(tray->icon.set_menu(shown_menu(c, menu)));
    tray->menu = std::move(menu);
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_tooltip", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    // A missing tooltip is sent as an empty string.
    HOST_TRY(tray->icon.set_tooltip(HOST_TRY(optional_string_arg(c.args(), "tooltip")).value_or("")));
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_title", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    HOST_TRY(tray->icon.set_title(HOST_TRY(optional_string_arg(c.args(), "title")).value_or("")));
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_visible", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    HOST_TRY(tray->icon.set_visible(HOST_TRY(bool_arg(c.args(), "visible"))));
    return nlohmann::json(nullptr);
  });
  table.add("host:tray.set_show_menu_on_left_click", [](Invoke& c) -> Result<nlohmann::json> {
    auto tray = HOST_TRY(tray_arg(c));
    HOST_TRY(tray->icon.set_menu_on_left_click(HOST_TRY(bool_arg(c.args(), "show"))));
    return nlohmann::json(nullptr);
  });
}

}  // namespace host::commands
