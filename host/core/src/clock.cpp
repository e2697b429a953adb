/*
 * Gives wall-clock seconds since the Unix epoch and a sleep that blocks the calling thread.
 */
#include "host/clock.hpp"

#include <thread>

namespace host {

int64_t Clock::unix_seconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::sleep_for(std::chrono::milliseconds duration) const {
  std::this_thread::sleep_for(duration);
}

}  // namespace host
