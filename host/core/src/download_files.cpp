#include "host/detail/download_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace host::downloads {
namespace {

constexpr size_t kMaxNameBytes = 200;  // leaves room for " (999)" under NAME_MAX
constexpr size_t kMaxExtensionBytes = 16;
constexpr const char* kStagingPrefix = ".download-";

std::string describe(const std::filesystem::path& path, const char* what) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Length of a character to leave out at s[i] (0 when it stays): ASCII and C1 controls, and
// the marks and overrides that change text direction (they can make "txt.exe" read as
// "exe.txt").
size_t unwanted_at(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = byte(i);
  if (c < 0x20 || c == 0x7f) return 1;
  if (c == 0xc2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9f) return 2;
  if (c == 0xe2 && byte(i + 1) == 0x80 &&
      ((byte(i + 2) >= 0x8e && byte(i + 2) <= 0x8f) || (byte(i + 2) >= 0xaa && byte(i + 2) <= 0xae)))
    return 3;
  if (c == 0xe2 && byte(i + 1) == 0x81 && byte(i + 2) >= 0xa6 && byte(i + 2) <= 0xa9) return 3;
  return 0;
}

// Cuts `s` to at most `bytes`, never inside a UTF-8 sequence.
std::string cut(std::string_view s, size_t bytes) {
  if (s.size() <= bytes) return std::string(s);
  while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xc0) == 0x80) --bytes;
  return std::string(s.substr(0, bytes));
}

// The extension's dot, or npos: a leading dot starts no extension.
size_t extension_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// Moves `from` (in from_dir) to `to` (in to_dir) unless `to` exists, in one step: a rename
// that refuses to replace, or, where the file system has none, a hard link then an unlink.
int move_no_replace(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return -1;
  (void)::unlinkat(from_dir, from, 0);  // the file is in place; a stray second name goes with the directory
  return 0;
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  const size_t slash = suggested.rfind('/');
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (size_t i = 0; i < suggested.size();) {
    if (const size_t skip = unwanted_at(suggested, i)) {
      i += skip;
      continue;
    }
    name += suggested[i++];
  }
  const size_t first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kMaxNameBytes) {
    const size_t dot = extension_dot(name);
    const std::string extension =
        dot != std::string::npos && name.size() - dot <= kMaxExtensionBytes ? name.substr(dot) : "";
    name = cut(name, kMaxNameBytes - extension.size()) + extension;
  }
  return name.empty() ? kFallbackName : name;
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const std::string number = " (" + std::to_string(n) + ")";
  const size_t dot = extension_dot(name);
  if (dot == std::string_view::npos) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

Result<DownloadFile> DownloadFile::reserve(const std::filesystem::path& dir, std::string_view suggested) {
  if (!dir.is_absolute())
    return error(ErrorKind::invalid_argument,
                 "the download directory \"" + dir.string() + "\" is not an absolute path");
  DownloadFile file;
  file.dir_ = dir;
  file.name_ = safe_file_name(suggested);
  file.dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file.dir_fd_ < 0) return error(ErrorKind::io, describe(dir, "cannot open the download directory"));

  // O_EXCL: only a name nothing holds, not even a link, which is never followed.
  for (unsigned n = 0; n <= kMaxNumber && !file.placeholder_; ++n) {
    const std::string candidate = numbered_name(file.name_, n);
    const int fd =
        ::openat(file.dir_fd_, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return error(ErrorKind::io, describe(dir / candidate, "cannot create"));
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    file.number_ = n;
    file.placeholder_ = true;
    file.placeholder_dev_ = st.st_dev;
    file.placeholder_ino_ = st.st_ino;
    if (!known) return error(ErrorKind::io, describe(dir / candidate, "cannot examine"));
  }
  if (!file.placeholder_)
    return error(ErrorKind::io, "no free name for \"" + file.name_ + "\" in " + dir.string() + " after " +
                                    std::to_string(kMaxNumber + 1) + " tries");

  std::random_device random;
  for (int attempt = 0; attempt < 16 && file.staging_fd_ < 0; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    const std::string name = std::string(kStagingPrefix) + suffix;
    if (::mkdirat(file.dir_fd_, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return error(ErrorKind::io, describe(dir / name, "cannot create"));
    }
    file.staging_ = name;
    file.staging_fd_ = ::openat(file.dir_fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (file.staging_fd_ < 0) return error(ErrorKind::io, describe(dir / name, "cannot open"));
  }
  if (file.staging_fd_ < 0) return error(ErrorKind::io, "cannot make a private directory in " + dir.string());
  return file;
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept {
  *this = std::move(other);
}

DownloadFile& DownloadFile::operator=(DownloadFile&& other) noexcept {
  if (this == &other) return *this;
  ignore_failure(abandon());  // what this one held is no longer wanted
  dir_ = std::move(other.dir_);
  name_ = std::move(other.name_);
  number_ = other.number_;
  staging_ = std::move(other.staging_);
  dir_fd_ = std::exchange(other.dir_fd_, -1);
  staging_fd_ = std::exchange(other.staging_fd_, -1);
  placeholder_ = std::exchange(other.placeholder_, false);
  placeholder_dev_ = other.placeholder_dev_;
  placeholder_ino_ = other.placeholder_ino_;
  return *this;
}

DownloadFile::~DownloadFile() {
  ignore_failure(abandon());  // nobody is left to tell
}

std::filesystem::path DownloadFile::path() const {
  return dir_ / numbered_name(name_, number_);
}

std::filesystem::path DownloadFile::staging_path() const {
  return dir_ / staging_ / numbered_name(name_, number_);
}

Result<std::filesystem::path> DownloadFile::complete() {
  if (staging_fd_ < 0) return error(ErrorKind::not_found, "the download has no file to complete");
  const std::string staged = numbered_name(name_, number_);
  struct stat st {};
  if (::fstatat(staging_fd_, staged.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return error(ErrorKind::not_found, "the download's file " + staging_path().string() + " is missing");
  remove_placeholder();
  for (unsigned n = number_; n <= kMaxNumber; ++n) {
    const std::string target = numbered_name(name_, n);
    if (move_no_replace(staging_fd_, staged.c_str(), dir_fd_, target.c_str()) == 0) {
      const std::filesystem::path placed = dir_ / target;
      auto removed = remove_staging();
      close_all();
      if (!removed) return removed.error();
      return placed;
    }
    if (errno != EEXIST) return error(ErrorKind::io, describe(dir_ / target, "cannot move the download to"));
  }
  return error(ErrorKind::io, "no free name for \"" + name_ + "\" in " + dir_.string());
}

Result<void> DownloadFile::abandon() {
  remove_placeholder();
  auto removed = remove_staging();
  close_all();
  return removed;
}

void DownloadFile::remove_placeholder() {
  if (!placeholder_) return;
  placeholder_ = false;
  // Only while it is still the empty file we made: anything else there is not ours.
  const std::string name = numbered_name(name_, number_);
  struct stat st {};
  if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_dev == placeholder_dev_ && st.st_ino == placeholder_ino_ && st.st_size == 0)
    (void)::unlinkat(dir_fd_, name.c_str(), 0);  // what stays is an empty file of ours
}

Result<void> DownloadFile::remove_staging() {
  if (staging_fd_ < 0) return {};
  // The directory is ours alone: whatever the engine left in it goes (it makes no
  // directories there; a link is removed, never followed).
  const int listing_fd = ::dup(staging_fd_);
  if (DIR* listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      (void)::unlinkat(staging_fd_, entry->d_name, 0);  // a failure shows in the rmdir below
    }
    ::closedir(listing);
  } else if (listing_fd >= 0) {
    ::close(listing_fd);
  }
  ::close(std::exchange(staging_fd_, -1));
  if (::unlinkat(dir_fd_, staging_.c_str(), AT_REMOVEDIR) != 0)
    return error(ErrorKind::io, describe(dir_ / staging_, "cannot remove"));
  return {};
}

void DownloadFile::close_all() {
  if (staging_fd_ >= 0) ::close(std::exchange(staging_fd_, -1));
  if (dir_fd_ >= 0) ::close(std::exchange(dir_fd_, -1));
}

}  // namespace host::downloads
