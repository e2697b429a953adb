#include "hooks.hpp"

namespace talvo {

// The call window and its shortcuts are not built yet.
void on_global_shortcut(const host::Shortcut& /*text*/, const host::Shortcut& /*voice*/, host::App& /*app*/,
                        const host::Shortcut& /*shortcut*/, host::ShortcutState /*state*/) {}

}  // namespace talvo
