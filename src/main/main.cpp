// The program's entry: hands over to the start-up sequence with the real backend and
// the embedded front.
#include "host/gtk_backend.hpp"
#include "startup.hpp"
#include "talvo_front_assets.hpp"

int main() {
  return talvo::start(host::gtk::make_backend(), talvo_front_assets_data());
}
