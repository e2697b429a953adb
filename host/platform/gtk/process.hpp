// The process itself: starting it again (its arguments come from host::Environment), and
// the web engine's processes it started.
#pragma once

#include <string>
#include <vector>

namespace host::gtk {

// Replaces the process with a new run of the program file at this path (the one it started
// from, which an update may have replaced meanwhile; empty: the running image) and the same
// arguments. Returns only when that failed, with the reason.
std::string exec_self(const std::string& program, const std::vector<std::string>& arguments);

// Whether a network process of the web engine that this process started (directly or
// through a sandbox launcher) still runs. It holds what pages stored (local storage,
// cookies) until it has written it, which it does once its contexts are gone, and then ends.
bool engine_network_process_runs();

}  // namespace host::gtk
