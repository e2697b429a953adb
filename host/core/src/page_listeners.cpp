/*
 * Records, under one mutex, which page handlers in each window listen to which event, as an
 * ordered set of (event, handler) pairs per window. Adding the same pair twice keeps only one.
 */
#include "host/detail/page_listeners.hpp"

namespace host {

void PageListeners::add(const std::string& window, const std::string& event, uint32_t handler) {
  std::lock_guard lock(mutex_);
  by_window_[window].emplace(event, handler);
}

bool PageListeners::remove(const std::string& window, const std::string& event, uint32_t handler) {
  std::lock_guard lock(mutex_);
  auto it = by_window_.find(window);
  if (it == by_window_.end() || it->second.erase({event, handler}) == 0) return false;
  // A window left with no listeners is removed, so windows_listening does not visit it.
  if (it->second.empty()) by_window_.erase(it);
  return true;
}

void PageListeners::drop_window(const std::string& window) {
  std::lock_guard lock(mutex_);
  by_window_.erase(window);
}

std::vector<std::string> PageListeners::windows_listening(const std::string& event,
                                                          const std::optional<std::string>& only) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> windows;
  for (const auto& [window, listeners] : by_window_) {
    if (only && window != *only) continue;
    // Handler 0 is the smallest possible value, so lower_bound lands on the first pair for this
    // event if there is one.
    auto it = listeners.lower_bound({event, 0});
    if (it != listeners.end() && it->first == event) windows.push_back(window);
  }
  return windows;
}

}  // namespace host
