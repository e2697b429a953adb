/*
 * Replaces a program file with a downloaded one without ever leaving it half-written. The download
 * goes into a private temporary file that has no name or is unlinked right away;
 * replace_file_atomically then copies it into a hidden staged file beside the target, copies the
 * target's mode, syncs it, renames it over the target and finally syncs the directory. UniqueFd
 * closes its descriptor when destroyed, and release hands ownership out. Any failure before the
 * rename removes the staged file and leaves the target untouched.
 */
#include "host/update/install.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host::update {
namespace {

Error io_error(const std::string& what) {
  return error(ErrorKind::io, what + ": " + std::strerror(errno));
}

// 8 bytes become 16 hex characters, two per byte, high nibble first.
std::string random_suffix() {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // A name collision only makes the exclusive create fail; the time is enough then.
    auto t = static_cast<unsigned long>(::time(nullptr)) ^ static_cast<unsigned long>(::getpid());
    // At most 8 bytes are copied; with a 4-byte unsigned long, the other 4 stay zero.
    std::memcpy(bytes, &t, sizeof t < sizeof bytes ? sizeof t : sizeof bytes);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// pread from offset 0 ignores the source's file position, so the whole file is copied even when
// the writer left the position at its end.
Result<void> copy_all(int from, int to) {
  char buffer[1 << 16];
  off_t offset = 0;
  while (true) {
    ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return io_error("cannot read the download");
    if (n == 0) return {};
    offset += n;
    // write may take fewer bytes than asked; the loop resumes from done until all n bytes are
    // written, retrying on EINTR.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return io_error("cannot write the new program");
      done += w;
    }
  }
}

}  // namespace

// Closes the descriptor already held before taking the other one; self-assignment is a no-op.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

Result<UniqueFd> private_temp_file() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; unset, empty or relative values fall back to
  // "/tmp".
  const std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
  // O_TMPFILE creates a file with no name in dir, which disappears when its last descriptor is
  // closed.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return UniqueFd(fd);
  // A file system without unnamed files: a named one, unlinked at once.
  std::string path = dir + "/host-update-XXXXXX";
  fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return io_error("cannot create a temporary file in " + dir);
  ::unlink(path.c_str());
  return UniqueFd(fd);
}

Result<void> replace_file_atomically(const std::filesystem::path& target, int source) {
  struct stat st {};
  // stat follows links; the target must exist and resolve to a regular file, and its mode is
  // copied onto the new file below.
  if (::stat(target.c_str(), &st) != 0) return io_error("cannot find the program " + target.string());
  if (!S_ISREG(st.st_mode)) return error(ErrorKind::io, target.string() + " is not a regular file");
  const std::filesystem::path dir = target.parent_path();
  // The staged file sits in the same directory so the rename stays on one file system, e.g.
  // ".app.update-" followed by 16 hex characters.
  const std::filesystem::path staged =
      dir / ("." + target.filename().string() + ".update-" + random_suffix());
  // O_EXCL with O_NOFOLLOW refuses any existing file or link at that name; mode 0600 holds until
  // fchmod.
  UniqueFd out(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.get() < 0) return io_error("cannot write in " + dir.string());
  auto fail = [&](Error e) -> Result<void> {
    ::unlink(staged.c_str());
    return e;
  };
  if (auto copied = copy_all(source, out.get()); !copied) return fail(std::move(copied).error());
  // The mask keeps the permission bits along with setuid, setgid and sticky.
  if (::fchmod(out.get(), st.st_mode & 07777) != 0)
    return fail(io_error("cannot set the new program's mode"));
  // Syncing before the rename means the target never names a file whose data has not reached the
  // disk.
  if (::fsync(out.get()) != 0) return fail(io_error("cannot write the new program"));
  // release first, so UniqueFd does not close the descriptor again; an error from close is still
  // reported.
  if (::close(out.release()) != 0) return fail(io_error("cannot write the new program"));
  if (::rename(staged.c_str(), target.c_str()) != 0)
    return fail(io_error("cannot replace " + target.string()));
  // The rename itself is made durable; a failure here no longer undoes it.
  UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() >= 0) ::fsync(d.get());
  return {};
}

}  // namespace host::update
