// The application-wide menu bar, rebuilt whole after each change of the instance list or of
// the principal instance.
#pragma once

#include "host/app.hpp"

namespace talvo {

// "Format téléphone": one check item whose mark the framework keeps by its id, so every
// rebuilt bar carries the mark it had.
host::MenuItem phone_format_item(bool checked);
// The six submenus, in order, with the phone-format item and the "Instances" submenu.
host::Menu build_app_menu(const host::App& app, const host::MenuItem& phone_item);
// Builds the bar again and installs it; failures leave the bar installed before. The caller
// must not hold the Clouds lock.
void rebuild_app_menu(const host::App& app);

}  // namespace talvo
