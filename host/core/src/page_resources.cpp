/*
 * Holds, per window label, the PageResource objects a page owns. Their ids come from one counter
 * shared by all windows, starting at 1. Lookups return shared pointers that remain usable after
 * removal. release and drop_window take entries out under the mutex and call release() on them
 * only after unlocking.
 */
#include "host/detail/page_resources.hpp"

namespace host {

uint32_t PageResources::add(const std::string& window, std::shared_ptr<PageResource> resource) {
  std::lock_guard lock(mutex_);
  const uint32_t id = ++last_id_;
  by_window_[window].emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<PageResource> PageResources::find(const std::string& window, uint32_t id) const {
  std::lock_guard lock(mutex_);
  auto w = by_window_.find(window);
  if (w == by_window_.end()) return nullptr;
  auto r = w->second.find(id);
  return r == w->second.end() ? nullptr : r->second;
}

std::vector<std::shared_ptr<PageResource>> PageResources::of(const std::string& window) const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<PageResource>> out;
  if (auto w = by_window_.find(window); w != by_window_.end())
    for (const auto& [id, resource] : w->second) out.push_back(resource);
  return out;
}

bool PageResources::release(const std::string& window, uint32_t id) {
  std::shared_ptr<PageResource> gone;
  {
    std::lock_guard lock(mutex_);
    auto w = by_window_.find(window);
    if (w == by_window_.end()) return false;
    auto r = w->second.find(id);
    if (r == w->second.end()) return false;
    // Moving the pointer out keeps the resource alive past erase, so release() can run after the
    // lock is dropped.
    gone = std::move(r->second);
    w->second.erase(r);
  }
  // Outside the lock: releasing may reach the backend.
  gone->release();
  return true;
}

void PageResources::drop_window(const std::string& window) {
  std::map<uint32_t, std::shared_ptr<PageResource>> gone;
  {
    std::lock_guard lock(mutex_);
    auto w = by_window_.find(window);
    if (w == by_window_.end()) return;
    // The swap takes the window's whole map in one step; its resources are then released in id
    // order.
    gone.swap(w->second);
    by_window_.erase(w);
  }
  for (auto& [id, resource] : gone) resource->release();
}

}  // namespace host
