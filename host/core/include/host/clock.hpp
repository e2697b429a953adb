// Time as the framework sees it; the headless backend replaces it with a fake clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point steady_now() const {
    return std::chrono::steady_clock::now();
  }
  // Whole seconds since 1970-01-01 UTC; negative before it.
  virtual int64_t unix_seconds() const;
  virtual void sleep_for(std::chrono::milliseconds duration) const;
};

}  // namespace host
