// What the loader and the backend module agree on: the one symbol the module exports
// for the loader, and its type.
#pragma once

#include "host/backend.hpp"

namespace host::gtk {

// Makes a new GTK backend; the caller owns it. Its toolkit is not started yet.
using ModuleFactory = Backend* (*)();
inline constexpr char kModuleFactorySymbol[] = "host_gtk_create_backend";

}  // namespace host::gtk
