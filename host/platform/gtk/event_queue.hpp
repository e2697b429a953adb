// Hands events to the core one at a time: an event raised while another is being
// delivered (a listener that destroys its window, say) waits until that one returns.
#pragma once

#include <deque>
#include <functional>

namespace host::gtk {

class EventQueue {
 public:
  // UI thread only.
  void deliver(std::function<void()> event);
  // While muted (tearing down for exit or restart), events are dropped.
  void mute() { muted_ = true; }

 private:
  std::deque<std::function<void()>> pending_;
  bool delivering_ = false;
  bool muted_ = false;
};

}  // namespace host::gtk
