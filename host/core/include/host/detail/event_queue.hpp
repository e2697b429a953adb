// What the program receives from outside — second starts, links, menu and tray clicks,
// shortcuts, window and page events — reaches the core through one queue, on the UI
// thread, so that both backends deliver it the same way: one event at a time (an event
// raised while another is being handled waits until that one returns), in arrival order,
// and nothing before the set-up routine has finished.
#pragma once

#include <deque>
#include <functional>

namespace host {

class EventQueue {
 public:
  // UI thread only. Runs the event now when the queue is open and idle, else queues it.
  void deliver(std::function<void()> event);
  // Set-up has finished: what arrived before it is delivered now, in order.
  void open();
  // The application is ending: what is queued or arrives later is dropped.
  void mute();
  bool is_open() const { return open_; }

 private:
  void drain();

  std::deque<std::function<void()>> pending_;
  bool open_ = false;
  bool delivering_ = false;
  bool muted_ = false;
};

}  // namespace host
