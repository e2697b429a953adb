#include "message_dialog.hpp"

#include <memory>

namespace host::gtk {
namespace {

struct Pending {
  std::function<void(bool)> on_answer;
  bool answered = false;

  void answer(bool first) {
    if (answered) return;
    answered = true;
    if (on_answer) on_answer(first);
  }
};

GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->answer(response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `pending`
}

// A dialog destroyed without an answer (at exit, say) still answers, so that a caller
// blocked on it is released.
void on_destroy(GtkWidget*, gpointer data) {
  static_cast<Pending*>(data)->answer(false);
}

void free_pending(gpointer data, GClosure*) {
  delete static_cast<Pending*>(data);
}

}  // namespace

void show_message_dialog(const MessageDialog& d, GtkWindow* parent, std::function<void(bool)> on_answer) {
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GtkDialogFlags(0), message_type(d.kind),
                             d.ok_cancel ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s", d.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
  if (d.ok_cancel) {
    // The confirming button on the right, as GTK places affirmative answers; it has the
    // focus, so Return confirms and Escape cancels.
    gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_cancel->second.c_str(), GTK_RESPONSE_CANCEL);
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), d.ok_cancel->first.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(ok);
  } else {
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  if (!parent) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  auto* pending = new Pending{std::move(on_answer)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  // The last handler connected owns the answer state and frees it with the dialog.
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(on_destroy), pending, free_pending, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace host::gtk
