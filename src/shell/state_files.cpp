/*
 * Reads a state file through one descriptor, so its kind, size and text are all judged on what was
 * opened. Writes one as a flushed temporary renamed over it, and recognises the temporaries an
 * interrupted write leaves. inspect_state_file tells an absent path from one that holds something
 * unusable; read_state_file keeps only the text. write_state_file names its temporary
 * ".<name>.XXXXXX", the shape that is_state_temporary matches and remove_stale_temporaries deletes
 * at start-up.
 */
#include "state_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text_rules.hpp"

namespace talvo {
namespace {

// mkostemp's six letters and digits.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

// The bound is shown in MiB: 64 << 20, shifted back by 20, gives "larger than 64 MiB".
std::string too_large() {
  return "larger than " + std::to_string(kMaxStateFileSize >> 20) + " MiB";
}

}  // namespace

StateFileRead inspect_state_file(const std::filesystem::path& path) {
  // Without blocking: a FIFO or a device planted at the path must not hold start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int failure = errno;
    // Missing is absent; a name that still stands for something (a link to nothing, a file
    // that cannot be opened) is there all the same.
    struct stat here {};
    // When lstat fails too, the result has neither text nor reason, which counts as absent.
    if (::lstat(path.c_str(), &here) != 0) return {};
    // open follows links and lstat does not, so a link whose target is missing gives ENOENT from
    // open while lstat still finds the link.
    if (S_ISLNK(here.st_mode) && failure == ENOENT) return {std::nullopt, "a link to nothing"};
    return {std::nullopt, std::strerror(failure)};
  }
  StateFileRead found;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    found.unusable = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    found.unusable = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kMaxStateFileSize) {
    found.unusable = too_large();
  } else {
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A read cut short by a signal is retried, not taken as a failure.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        found.unusable = std::strerror(errno);
        break;
      }
      // Checked before the end-of-file test and before appending, so the text never passes the
      // bound; a file of exactly 64 MiB is read whole.
      if (text.size() + static_cast<size_t>(n) > kMaxStateFileSize) {
        found.unusable = too_large();  // it grew past the bound while we read
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    // After a read error or growth past the bound, text stays empty even though part was read.
    if (!found.unusable) {
      if (is_valid_utf8(text))
        found.text = std::move(text);
      else
        found.unusable = "not UTF-8 text";
    }
  }
  ::close(fd);
  return found;
}

std::optional<std::string> read_state_file(const std::filesystem::path& path) {
  return inspect_state_file(path).text;
}

namespace {

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

host::Result<void> write_state_file(const std::filesystem::path& path, std::string_view content,
                                    const std::function<host::Result<void>()>& before_replacing) {
  const auto dir = path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The temporary is in the same directory, so the rename stays on one file system; mkostemp
  // replaces the X's inside temp itself, and unlink and rename use that name.
  std::string temp = (dir / ("." + path.filename().string() + std::string(kTemporarySuffix))).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return host::error(host::ErrorKind::io,
                       "cannot create a file beside " + path.string() + ": " + std::strerror(errno));
  bool ok = write_all(fd, content) && ::fsync(fd) == 0;
  // close runs even when writing or fsync failed, and its own failure counts as well.
  ok = (::close(fd) == 0) && ok;
  if (ok && before_replacing) {
    // When the hook fails, the temporary is removed and the hook's own error is returned; the old
    // file is left untouched.
    if (auto ready = before_replacing(); !ready) {
      ::unlink(temp.c_str());
      return std::move(ready).error();
    }
  }
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    // errno is saved before unlink can overwrite it.
    const int failure = errno;
    ::unlink(temp.c_str());
    return host::error(host::ErrorKind::io, "cannot write " + path.string() + ": " + std::strerror(failure));
  }
  // The rename itself is made durable by flushing the directory.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened or flushed does not fail the write, since the new content is
  // already in place.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

bool is_state_temporary(std::string_view entry, std::string_view name) {
  // For "clouds": the entry ".clouds.a1B2c3" has length 1 + 6 + 7 = 14, and letters is 6.
  const size_t letters = kTemporarySuffix.size() - 1;
  if (name.empty() || entry.size() != 1 + name.size() + kTemporarySuffix.size()) return false;
  if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.') return false;
  // Only the six places mkostemp fills are checked, and only ASCII letters and digits pass.
  return std::all_of(entry.end() - static_cast<std::ptrdiff_t>(letters), entry.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

void remove_stale_temporaries(const std::filesystem::path& dir, std::span<const std::string_view> names) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  const int dfd = ::dirfd(listing);
  // "." and ".." never match, because a match needs a non-empty name, two dots and six more
  // characters.
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (std::none_of(names.begin(), names.end(),
                     [name](std::string_view file) { return is_state_temporary(name, file); }))
      continue;
    // The entry itself, never what a link there points to.
    struct stat st {};
    // Only regular files are removed; a link, directory or other entry with a temporary's name
    // stays.
    if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace talvo
