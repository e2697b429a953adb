// The application-wide menu bar, rebuilt whole after each change of the instance list or of
// the principal instance.
#pragma once

#include "host/app.hpp"

namespace talvo {

// Builds the bar again and installs it; failures leave the bar installed before. The caller
// must not hold the Clouds lock.
void rebuild_app_menu(const host::App& app);

}  // namespace talvo
