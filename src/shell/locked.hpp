// A value with its own lock: the shape of every mutable part of the shell's state.
#pragma once

#include <mutex>
#include <utility>

namespace talvo {

// A value with its own lock; with() runs a function while holding it.
template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  template <class F>
  auto with(F f) {
    std::lock_guard lock(mutex_);
    return f(value_);
  }
  T get() {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace talvo
