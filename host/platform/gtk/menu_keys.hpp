// Hands keys to an open menu one at a time, each only once GTK's accessibility focus
// tracker has caught up with the last.
//
// GTK 3 reports a menu item's focus from an idle callback, and it aborts the program when
// two items of a submenu are selected while the report for the item that opened that
// submenu still waits (gtkaccessibility.c: "code should not be reached"). Keys that pile
// up while the UI thread is busy (a web view's draw waiting for its page, a loaded
// machine) are otherwise all handled before any idle runs: typing Right then Down into a
// submenu was enough. So while a menu holds the grab, each key waits for an idle of lower
// priority than the tracker's, and keys keep their order.
#pragma once

namespace host::gtk {

// Puts the key queue in front of GTK's own event handling; once, after gtk_init.
void hand_menu_keys_over_in_turn();

}  // namespace host::gtk
