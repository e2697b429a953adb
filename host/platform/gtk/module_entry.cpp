// The backend module's entry: the loader (loader/module_backend.cpp) looks this function
// up by the name in module_abi.hpp and takes the backend from it.
#include <type_traits>

#include "backend_gtk.hpp"
#include "module_abi.hpp"

extern "C" __attribute__((visibility("default"))) host::Backend* host_gtk_create_backend() {
  return new host::gtk::GtkBackend();
}

static_assert(std::is_same_v<decltype(&host_gtk_create_backend), host::gtk::ModuleFactory>);
