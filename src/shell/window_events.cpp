#include "call_window.hpp"
#include "hooks.hpp"
#include "mobile_view.hpp"
#include "page_readiness.hpp"
#include "state.hpp"
#include "update_check.hpp"
#include "windows.hpp"

namespace talvo {

namespace {

// The phone-format mark follows the width of the instance window last resized or focused.
void follow_window_width(host::App& app, const std::string& label) {
  auto& mobile = app.state<MobileView>();
  if (auto window = app.get_window(label)) {
    if (auto size = logical_inner_width(*window)) {
      const bool narrow = size->first < kPhoneWidthThreshold;
      auto checked = app.menu_item_checked(mobile.item);
      if (checked.ok() && checked.value() != narrow)
        host::ignore_failure(app.set_menu_item_checked(mobile.item, narrow));
    }
  }
  maybe_check_for_update(app);
}

}  // namespace

void handle_window_event(host::Window& window, const host::WindowEvent& event) {
  auto app = window.app();
  if (!app) return;
  const std::string& label = window.label();
  const auto index = cloud_index_from_label(label);
  switch (event.kind) {
    case host::WindowEventKind::resized:
      if (index) follow_window_width(*app, label);
      break;
    case host::WindowEventKind::close_requested:
      // The main window only hides: its page stays as it was.
      if (label == kMainLabel) {
        event.prevent_close();
        host::ignore_failure(window.hide());
      }
      break;
    case host::WindowEventKind::destroyed:
      // The old call window has left the registry by now, so the new one can take its label.
      if (label == kCallLabel && process_values().recreate_call_window.exchange(false)) {
        ensure_call_window(*app);
        return;
      }
      // Its page went with it, its ready marks too: what comes for the instance now waits
      // for the page of the window that opens next.
      if (index) {
        if (auto* links = app->try_state<DeepLinkState>()) forget_page(*links, *index, label);
      }
      break;
    case host::WindowEventKind::focused:
      if (event.focused && index) {
        process_values().last_active.store(*index);
        follow_window_width(*app, label);
      } else if (!event.focused && label == kCallLabel) {
        host::ignore_failure(window.hide());
      }
      break;
    case host::WindowEventKind::moved:
    case host::WindowEventKind::scale_factor_changed:
    case host::WindowEventKind::drag_drop:
      break;
  }
}

}  // namespace talvo
