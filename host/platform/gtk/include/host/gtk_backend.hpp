// The real Linux backend: GTK 3 windows holding WebKitGTK 4.1 web views.
#pragma once

#include <memory>

#include "host/backend.hpp"

namespace host::gtk {

// The toolkit is not touched until Backend::initialize, so a second copy of the program
// can end before GTK starts: the backend returned here loads the GTK backend module
// (with GTK and WebKit) only then. A program using it is declared with
// host_gtk_program() in CMake (see docs/architecture.md, "Start-up cost").
//
// It also chooses how the web engine draws on this machine, in the process's environment
// (renderer.hpp): call it before the program starts any thread.
std::unique_ptr<host::Backend> make_backend();

}  // namespace host::gtk
