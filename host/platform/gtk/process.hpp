// The process itself: starting it again (its arguments come from host::Environment).
#pragma once

#include <string>
#include <vector>

namespace host::gtk {

// Replaces the process with a new run of the program file at this path (the one it started
// from, which an update may have replaced meanwhile; empty: the running image) and the same
// arguments. Returns only when that failed, with the reason.
std::string exec_self(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace host::gtk
