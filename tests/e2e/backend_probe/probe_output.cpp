/*
 * Writes each report as one compact JSON line on standard output, flushed at once, with a lock so
 * concurrent callers never interleave lines.
 */
#include "probe_output.hpp"

#include <cstdio>
#include <mutex>

namespace probe {

void emit(const nlohmann::json& line) {
  static std::mutex mutex;
  // Invalid UTF-8 in a string is replaced instead of throwing, so a bad byte never loses the
  // report.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace probe
