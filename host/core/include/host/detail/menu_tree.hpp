// Walks over an installed menu tree, for the core and the backends.
#pragma once

#include <vector>

#include "host/menu.hpp"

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

}  // namespace host
