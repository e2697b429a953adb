// The one way work reaches the UI thread: the thread running GLib's default main context.
#pragma once

#include <glib.h>

#include <functional>

namespace host::gtk {

// Runs `task` on the UI thread from the main loop, later: never at once, even when called
// there, so that work posted at one priority runs in the order it was posted. Safe from any
// thread.
void post_to_main_loop(std::function<void()> task, int priority = G_PRIORITY_DEFAULT);

}  // namespace host::gtk
