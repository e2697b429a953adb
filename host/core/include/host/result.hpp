// Every fallible host call returns a Result: a value, or an error with a kind and a text
// for people. No exceptions cross the host API, and a Result cannot be dropped unseen:
// use it, pass it on with HOST_TRY, or ignore it by name with ignore_failure.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace host {

// What went wrong, for callers that act on it; the message is for people.
enum class ErrorKind {
  not_found,         // no such window, command, file or facility
  not_allowed,       // refused by a permission, a scope or the thread rule
  destroyed,         // the window or application is gone or going
  unavailable,       // the platform cannot do it here or now
  invalid_argument,  // the caller's input is malformed
  io,                // the system failed: files, sockets, processes, the display
};

const char* to_string(ErrorKind kind);

struct Error {
  ErrorKind kind = ErrorKind::io;
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  // Not for Result<bool>, where `if (result)` would read as the value.
  explicit operator bool() const requires(!std::is_same_v<T, bool>) { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::move(error)) {}  // NOLINT

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *e_; }
  Error&& error() && { return std::move(*e_); }
  void value() const {}

 private:
  std::optional<Error> e_;
};

inline Error error(ErrorKind kind, std::string message) {
  return Error{kind, std::move(message)};
}

// For the failures the program is meant to ignore (window operations the shell starts,
// best-effort clean-up): says so where it happens.
template <class T>
void ignore_failure(const Result<T>& /*result*/) {}

}  // namespace host

// Evaluates a Result; on failure returns its error from the enclosing function (whose
// return type is a Result), else gives the value: `auto dir = HOST_TRY(runtime_dir());`,
// or `HOST_TRY(window.show());` for a Result<void>.
#define HOST_TRY(...)                                                       \
  ({                                                                        \
    auto host_try_result_ = (__VA_ARGS__);                                  \
    if (!host_try_result_.ok()) return std::move(host_try_result_).error(); \
    std::move(host_try_result_).value();                                    \
  })
