// Who listens to which event, by window: what a page registered through the bridge, until
// it stops listening or its page is gone. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host {

class PageListeners {
 public:
  void add(const std::string& window, const std::string& event, uint32_t handler);
  // False when the page had no such listener.
  bool remove(const std::string& window, const std::string& event, uint32_t handler);
  // The page is gone: its handlers with it.
  void drop_window(const std::string& window);
  // The windows with a listener of the event (only that one, when given).
  std::vector<std::string> windows_listening(const std::string& event,
                                             const std::optional<std::string>& only) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::set<std::pair<std::string, uint32_t>>> by_window_;
};

}  // namespace host
