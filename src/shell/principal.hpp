// The principal instance, and forgetting an instance.
#pragma once

#include <cstdint>

#include "host/app.hpp"

namespace talvo {

// Makes N the principal instance: the file, the call window on N's web data, the signed-in
// state from N's page, and the menu bar rebuilt (also when N already was the principal).
void set_principal(const host::App& app, uint32_t index);
// Removes every entry with index N (never 0), closes its window, and hands the principal
// role back to instance 0 when N had it.
void forget_cloud(const host::App& app, uint32_t index);

}  // namespace talvo
