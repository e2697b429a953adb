/*
 * Holds events until open() and runs them one at a time in arrival order. An event delivered while
 * another runs is queued rather than nested, and mute() drops pending and later events alike.
 */
#include "host/detail/event_queue.hpp"

namespace host {

void EventQueue::deliver(std::function<void()> event) {
  if (muted_) return;
  pending_.push_back(std::move(event));
  drain();
}

void EventQueue::open() {
  open_ = true;
  drain();
}

void EventQueue::mute() {
  muted_ = true;
  if (!delivering_) pending_.clear();
}

void EventQueue::drain() {
  if (!open_ || delivering_) return;
  delivering_ = true;
  while (!pending_.empty() && !muted_) {
    auto next = std::move(pending_.front());
    pending_.pop_front();
    next();
  }
  pending_.clear();
  delivering_ = false;
}

}  // namespace host
