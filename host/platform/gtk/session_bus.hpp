// The session bus, reached within a deadline: a bus whose socket accepts a connection and
// never answers would otherwise hold the UI thread for good, in the tray and in the
// toolkit's own synchronous calls to it alike.
#pragma once

#include <gio/gio.h>

#include "glib_ptr.hpp"
#include "host/result.hpp"

namespace host::gtk {

// The process's shared session connection (the one g_bus_get gives, which GTK and dbusmenu
// use too), made on the first call and kept: the backend calls it before GTK starts, since
// GTK's accessibility bridge and its document portal ask the bus without a deadline. No bus,
// a refused connection or one that does not answer within a few seconds:
// ErrorKind::unavailable, "no session bus: …", on every call. A silent bus is then no bus
// for the whole process: its address becomes "disabled:", so those calls fail at once too.
Result<GObjectPtr<GDBusConnection>> shared_session_bus();

// A connection of its own to the same bus (a unique name of its own), within the same
// deadline; the shared connection's failure, when it had one.
Result<GObjectPtr<GDBusConnection>> own_session_bus_connection();

}  // namespace host::gtk
