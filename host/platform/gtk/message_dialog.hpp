// Native message dialogs (GtkMessageDialog), shown without blocking.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "host/dialog.hpp"

namespace host::gtk {

// on_answer gets true when the first (confirming) button was chosen, false for the other
// button, a close, or a dialog destroyed unanswered; exactly once, on the UI thread.
void show_message_dialog(const MessageDialog& dialog, GtkWindow* parent, std::function<void(bool)> on_answer);

}  // namespace host::gtk
