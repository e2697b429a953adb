// What the shell hands an instance's page (a sign-in script, a route, a message from the call
// window): at once when that page has loaded, else kept for it until the page-load hook
// delivers it. One item is kept per instance, the latest: a newer one replaces it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "host/app.hpp"
#include "locked.hpp"

namespace talvo {

template <class Item>
class PendingForPage {
 public:
  // The script that hands an item to the page; a kept item may need another one, for a page
  // that has only just loaded.
  using Script = std::string (*)(const Item&);
  explicit PendingForPage(Script at_once, Script once_loaded = nullptr)
      : at_once_(at_once), once_loaded_(once_loaded ? once_loaded : at_once) {}

  // `ready` is the set of instances whose page has finished loading. Reading it and keeping
  // the item are two lock sections, one after the other.
  void deliver_or_keep(Locked<std::set<uint32_t>>& ready, uint32_t index, host::Window& window, Item item) {
    if (ready.with([index](std::set<uint32_t>& loaded) { return loaded.contains(index); })) {
      host::ignore_failure(window.eval(at_once_(item)));
      return;
    }
    kept_.with([&](std::map<uint32_t, Item>& kept) { kept.insert_or_assign(index, std::move(item)); });
  }

  // The page of the instance has loaded. Its item is handed over under this part's lock, so
  // that nothing hands the same one over meanwhile; handing a script over only queues it.
  // It is gone afterwards, also when the page could not take it.
  void deliver_kept(uint32_t index, host::Window& window) {
    kept_.with([&](std::map<uint32_t, Item>& kept) {
      auto it = kept.find(index);
      if (it == kept.end()) return;
      const Item item = std::move(it->second);
      kept.erase(it);
      host::ignore_failure(window.eval(once_loaded_(item)));
    });
  }

  std::map<uint32_t, Item> get() { return kept_.get(); }
  template <class F>
  auto with(F f) {
    return kept_.with(std::move(f));
  }

 private:
  Script at_once_;
  Script once_loaded_;
  Locked<std::map<uint32_t, Item>> kept_;
};

}  // namespace talvo
