// Walks over an installed menu tree, for the core and the backends.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "host/menu.hpp"
#include "host/result.hpp"

namespace host {

// Calls fn on every item, each submenu before its children. Items is a (const) vector of
// MenuItem.
template <class Items, class Fn>
void for_each_menu_item(Items& items, Fn&& fn) {
  for (auto& item : items) {
    fn(item);
    for_each_menu_item(item.children, fn);
  }
}

// The backend's half of an install's check: the first item whose accelerator `known`
// refuses, as an ErrorKind::invalid_argument naming it.
Result<void> check_menu_accelerators(const Menu& menu, const std::function<bool(std::string_view)>& known);

}  // namespace host
