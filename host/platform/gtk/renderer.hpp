// The engine's renderer, chosen from what the machine has before the engine starts.
#pragma once

#include "host/result.hpp"

namespace host::gtk {

// Sets the engine's variables for this machine (host/detail/renderer_choice.hpp) in the
// process's environment, where the web engine and its processes read them. Must run before
// the first web view or web context exists: the engine reads them once.
[[nodiscard]] Result<void> choose_renderer();

}  // namespace host::gtk
