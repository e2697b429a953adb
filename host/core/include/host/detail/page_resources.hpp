// What pages made through the bridge (images, menus, tray icons), kept by window under a
// number the page refers to them by, until the page releases it or the page is gone.
// Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

struct PageResource {
  virtual ~PageResource() = default;
  // Undoes what the resource stands for when it is released (a tray icon goes away).
  virtual void release() {}
};

class PageResources {
 public:
  uint32_t add(const std::string& window, std::shared_ptr<PageResource> resource);
  // The window's resource with this id, when it is of the type asked for.
  template <class T>
  std::shared_ptr<T> get(const std::string& window, uint32_t id) const {
    return std::dynamic_pointer_cast<T>(find(window, id));
  }
  // Every resource of the window of the type asked for, in the order they were made.
  template <class T>
  std::vector<std::shared_ptr<T>> all(const std::string& window) const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& resource : of(window))
      if (auto typed = std::dynamic_pointer_cast<T>(resource)) out.push_back(std::move(typed));
    return out;
  }
  // False when the window has no such resource.
  bool release(const std::string& window, uint32_t id);
  // The page is gone: everything it made goes with it.
  void drop_window(const std::string& window);

 private:
  std::shared_ptr<PageResource> find(const std::string& window, uint32_t id) const;
  std::vector<std::shared_ptr<PageResource>> of(const std::string& window) const;

  mutable std::mutex mutex_;
  uint32_t last_id_ = 0;
  std::map<std::string, std::map<uint32_t, std::shared_ptr<PageResource>>> by_window_;
};

}  // namespace host
