/*
 * Runs events one at a time in arrival order; those raised mid-delivery queue behind it, and
 * muting drops all still pending.
 */
#include "event_queue.hpp"

namespace host::gtk {

void EventQueue::deliver(std::function<void()> event) {
  if (muted_) return;
  pending_.push_back(std::move(event));
  if (delivering_) return;
  delivering_ = true;
  while (!pending_.empty() && !muted_) {
    auto next = std::move(pending_.front());
    pending_.pop_front();
    next();
  }
  pending_.clear();
  delivering_ = false;
}

}  // namespace host::gtk
