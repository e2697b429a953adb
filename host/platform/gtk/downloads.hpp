// Downloads of a web context: each goes to a fresh name in the user's download directory
// (the XDG one, else the home directory) and never replaces, deletes or writes through a
// link to a file that is there. The file work is host/detail/download_files.hpp's; this
// chooses the directory, tells WebKit where to write, and cancels what is doubtful.
#pragma once

#include <webkit2/webkit2.h>

namespace host::gtk {

// Takes over every download `context` starts; called once for each context made.
void handle_downloads(WebKitWebContext* context);

}  // namespace host::gtk
