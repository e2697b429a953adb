// The process itself: its arguments and starting it again.
#pragma once

#include <string>
#include <vector>

namespace host::gtk {

// The arguments the process was started with (program first), from /proc/self/cmdline.
std::vector<std::string> read_process_arguments();

// Replaces the process with a new run of the same executable and arguments. Returns
// only when that failed, with the reason.
std::string exec_self(const std::vector<std::string>& arguments);

}  // namespace host::gtk
