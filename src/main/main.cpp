// The program's entry: hands over to the start-up sequence with the real backend and
// the embedded front.
#include "host/gtk_backend.hpp"
#include "startup.hpp"
#include "talvo_front_assets.hpp"

int main() {
  // First, while the process has no other thread: making the backend writes the web
  // engine's renderer choice into the environment.
  auto backend = host::gtk::make_backend();
  return talvo::start(std::move(backend), talvo_front_assets_data());
}
