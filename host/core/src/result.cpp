/*
 * Maps each error kind to the short text used in messages.
 */
#include "host/result.hpp"

namespace host {

const char* to_string(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::not_found:
      return "not found";
    case ErrorKind::not_allowed:
      return "not allowed";
    case ErrorKind::destroyed:
      return "destroyed";
    case ErrorKind::unavailable:
      return "unavailable";
    case ErrorKind::invalid_argument:
      return "invalid argument";
    case ErrorKind::io:
      return "I/O";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace host
