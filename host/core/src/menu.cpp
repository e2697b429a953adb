#include "host/menu.hpp"

#include "host/detail/app_core.hpp"

namespace host {

MenuKind MenuItem::kind() const {
  return node_->kind;
}
const std::string& MenuItem::id() const {
  return node_->id;
}
const std::string& MenuItem::text() const {
  return node_->text;
}
bool MenuItem::enabled() const {
  return node_->enabled;
}
const std::optional<std::string>& MenuItem::accelerator() const {
  return node_->accelerator;
}
Predefined MenuItem::predefined() const {
  return node_->predefined;
}
const std::vector<MenuItem>& MenuItem::children() const {
  return node_->children;
}
bool MenuItem::is_checked() const {
  return node_->checked.load();
}

Result<void> MenuItem::set_checked(bool checked) {
  if (!node_ || node_->kind != MenuKind::check) return error(ErrorKind::invalid_argument, "not a check item");
  node_->checked.store(checked);
  if (auto app = node_->app.lock()) {
    app->on_ui([&] { app->backend->menu_item_changed(*node_); });
  }
  return {};
}

Result<MenuItem> MenuFactory::make(MenuNode node) {
  node.app = app_;
  HOST_TRY(app_->backend->check_menu_node(node));
  return MenuItem(std::make_shared<MenuNode>(std::move(node)));
}

Result<MenuItem> MenuFactory::item(std::string id, std::string text, bool enabled,
                                   std::optional<std::string> accelerator) {
  MenuNode node;
  node.kind = MenuKind::item;
  node.id = std::move(id);
  node.text = std::move(text);
  node.enabled = enabled;
  node.accelerator = std::move(accelerator);
  return make(std::move(node));
}

Result<CheckMenuItem> MenuFactory::check_item(std::string id, std::string text, bool enabled, bool checked,
                                              std::optional<std::string> accelerator) {
  MenuNode node;
  node.kind = MenuKind::check;
  node.id = std::move(id);
  node.text = std::move(text);
  node.enabled = enabled;
  node.accelerator = std::move(accelerator);
  node.checked.store(checked);
  return make(std::move(node));
}

Result<MenuItem> MenuFactory::predefined(Predefined which, std::string text) {
  MenuNode node;
  node.kind = MenuKind::predefined;
  node.predefined = which;
  node.text = std::move(text);
  node.accelerator = predefined_accelerator(which);
  return make(std::move(node));
}

Result<MenuItem> MenuFactory::separator() {
  MenuNode node;
  node.kind = MenuKind::separator;
  return make(std::move(node));
}

Result<Submenu> MenuFactory::submenu(std::string text, bool enabled, std::vector<MenuItem> children) {
  MenuNode node;
  node.kind = MenuKind::submenu;
  node.text = std::move(text);
  node.enabled = enabled;
  node.children = std::move(children);
  return make(std::move(node));
}

Result<Menu> MenuFactory::menu(std::vector<MenuItem> items) {
  return Menu{std::move(items)};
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
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace host
