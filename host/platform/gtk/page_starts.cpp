/*
 * Counts the shown windows whose first page is still loading. A hidden window started meanwhile
 * keeps its address in the window and a weak reference here. It loads when now() is called for it,
 * or when finished() or gone() brings the count to zero. first_load_pending marks the one load of
 * each shown window that the count includes.
 */
#include "page_starts.hpp"

#include <utility>

#include "window_state.hpp"

namespace host::gtk {

void PageStarts::start(WindowState& window, std::string address, bool shown) {
  if (!shown && shown_loading_ > 0) {
    window.waiting_address = std::move(address);
    waiting_.push_back(window.weak_from_this());
    return;
  }
  if (shown) {
    window.first_load_pending = true;
    ++shown_loading_;
  }
  webkit_web_view_load_uri(window.view, address.c_str());
}

void PageStarts::finished(WindowState& window) {
  // The exchange clears the flag, so a second finish, or any finish of a hidden window, never
  // lowers the count again.
  if (!std::exchange(window.first_load_pending, false)) return;
  if (--shown_loading_ == 0) release_waiting();
}

void PageStarts::now(WindowState& window) {
  if (window.waiting_address.empty() || !window.alive()) return;
  const std::string address = std::exchange(window.waiting_address, {});
  webkit_web_view_load_uri(window.view, address.c_str());
}

void PageStarts::gone(WindowState& window) {
  window.waiting_address.clear();
  finished(window);
}

void PageStarts::release_waiting() {
  // Taken first: a load may report at once and bring us back here.
  auto waiting = std::exchange(waiting_, {});
  for (const auto& weak : waiting)
    if (auto window = weak.lock()) now(*window);
}

}  // namespace host::gtk
