// When each window's page starts loading. Every web view gets a web process of its own, and
// starting one costs the machine a good share of a second; a hidden window (the call window,
// made at start-up beside the principal one) that starts at once competes with the shown
// window for the processor just while that window is getting its first frame. So a hidden
// window's page waits until every shown window has finished loading its first page, or until
// the window is needed (shown, focused, a script run in it, its address asked): then at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host::gtk {

struct WindowState;

class PageStarts {
 public:
  // The window's page, now or (hidden, while a shown window loads its first page) later.
  void start(WindowState& window, std::string address, bool shown);
  // A page load of the window finished (or failed).
  void finished(WindowState& window);
  // The window is needed: its page starts now if it was waiting.
  void now(WindowState& window);
  // The window is destroyed.
  void gone(WindowState& window);

 private:
  void release_waiting();

  int shown_loading_ = 0;  // shown windows whose first page has not finished
  std::vector<std::weak_ptr<WindowState>> waiting_;
};

}  // namespace host::gtk
