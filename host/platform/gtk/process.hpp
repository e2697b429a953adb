// The process itself: starting it again (its arguments come from host::Environment).
#pragma once

#include <string>
#include <vector>

namespace host::gtk {

// Replaces the process with a new run of the same executable and arguments. Returns
// only when that failed, with the reason.
std::string exec_self(const std::vector<std::string>& arguments);

}  // namespace host::gtk
