// A state file that cannot be used counts as absent, but what it holds is never destroyed:
// before a write replaces it, it moves aside under a name of its own.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "state_files.hpp"

namespace talvo {
namespace {

// Enough for every start of a day; past it the file stays and is not written over.
constexpr int kMaxKeptPerDay = 1000;

std::string utc_date(int64_t unix_seconds) {
  using namespace std::chrono;
  const year_month_day day{floor<days>(sys_seconds{seconds{unix_seconds}})};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

// A rename that never replaces what is at `to`: EEXIST when something is.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: one copy of the program runs, so looking first will do.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace

host::Result<std::optional<KeptAside>> keep_unusable_aside(const std::filesystem::path& path,
                                                           int64_t unix_seconds) {
  auto found = inspect_state_file(path);
  if (!found.unusable) return std::optional<KeptAside>();
  const std::string base = path.filename().string() + ".unreadable-" + utc_date(unix_seconds);
  for (int n = 1; n <= kMaxKeptPerDay; ++n) {
    const auto kept = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    if (rename_no_replace(path, kept) == 0) return std::optional(KeptAside{kept, std::move(*found.unusable)});
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return std::optional<KeptAside>();  // gone meanwhile: nothing to keep
    return host::error(host::ErrorKind::io,
                       "cannot move " + path.string() + " aside: " + std::strerror(errno));
  }
  return host::error(host::ErrorKind::io, "no free name beside " + path.string() + " to keep it under");
}

}  // namespace talvo
