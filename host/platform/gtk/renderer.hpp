// The engine's renderer, chosen from what the machine has before the engine starts.
#pragma once

#include "host/result.hpp"

namespace host::gtk {

// Sets the engine's variables for this machine (host/detail/renderer_choice.hpp) in the
// process's environment, where the web engine and its processes read them. Runs in
// make_backend(), before the program starts any thread: setenv may not run beside another
// thread's getenv, and the engine reads the variables once, when it starts.
[[nodiscard]] Result<void> choose_renderer();

}  // namespace host::gtk
