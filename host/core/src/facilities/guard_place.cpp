#include "guard_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "private_runtime_dir.hpp"

namespace host {
namespace {

PlaceSurvey unusable(const std::string& dir, const std::string& reason) {
  PlaceSurvey s;
  s.reason = dir + ": " + reason;
  return s;
}

// A process's uid does not change here; a second start asks once.
uid_t our_uid() {
  static const uid_t uid = ::getuid();
  return uid;
}

bool fill_address(sockaddr_un& address, const std::string& path) {
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(std::exchange(other.fd_, -1));
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::vector<GuardCandidate> guard_candidates(const Result<std::filesystem::path>& runtime_dir) {
  std::string fallback = private_runtime_path();
  std::vector<GuardCandidate> out;
  const bool runtime_is_fallback = runtime_dir && runtime_dir->native() == fallback;
  if (runtime_dir) out.push_back({runtime_dir->native(), runtime_is_fallback});
  if (!runtime_is_fallback) out.push_back({std::move(fallback), true});
  return out;
}

bool valid_identifier(const std::string& identifier) {
  return !identifier.empty() && identifier != "." && identifier != ".." &&
         identifier.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// Kept to the few calls a second start needs when all is well: the directory is opened only
// to check the private fallback or to shorten a socket path. A directory planted at the
// socket path is found when the first copy cannot replace it, which later copies then meet
// the same way.
PlaceSurvey survey_place(const GuardCandidate& candidate, const std::string& identifier) {
  const auto& dir = candidate.dir;
  GuardPlace place;
  place.dir_path = dir;
  place.socket_name = identifier + ".sock";
  const std::string lock_name = identifier + ".lock";
  struct stat st {};

  // The runtime directory is the session's word and may be reached through a link; the
  // fallback sits in a shared folder, so it is taken only as our own private directory.
  if (candidate.private_dir) {
    if (auto made = private_runtime_dir(); !made) return unusable(dir, made.error().message);
    place.dir.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!place.dir || ::fstat(place.dir.get(), &st) != 0) return unusable(dir, std::strerror(errno));
    if (st.st_uid != our_uid() || (st.st_mode & 0077) != 0)
      return unusable(dir, "not a private directory of ours");
  }

  // The plain path when sun_path holds it, else one through the open directory
  // (/proc/self/fd/N/name), which both copies can compute.
  if (!fill_address(place.address, place.socket_path())) {
    if (!place.dir) place.dir.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.dir) return unusable(dir, std::strerror(errno));
    const std::string through_fd = "/proc/self/fd/" + std::to_string(place.dir.get());
    struct stat seen {};
    if (::fstat(place.dir.get(), &st) != 0 || ::stat(through_fd.c_str(), &seen) != 0 ||
        st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)
      return unusable(dir, "the socket path is too long and /proc cannot shorten it");
    if (!fill_address(place.address, through_fd + "/" + place.socket_name))
      return unusable(dir, "the socket name is too long");
  }

  // Never through a link, never blocking on a FIFO, never truncating what is there.
  const std::string lock_at = place.dir ? lock_name : dir + "/" + lock_name;
  place.lock.reset(::openat(place.at(), lock_at.c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!place.lock) {
    const int e = errno;
    return unusable(dir, lock_name + ": " + (e == ELOOP ? "a link sits there" : std::strerror(e)));
  }
  if (::fstat(place.lock.get(), &st) != 0) return unusable(dir, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unusable(dir, lock_name + " is not a regular file");
  PlaceSurvey survey;
  if (st.st_uid != our_uid()) {
    place.lock.reset();
    survey.kind = PlaceSurvey::Kind::foreign;
    survey.reason = dir + ": " + lock_name + " belongs to another user";
  } else {
    survey.kind = PlaceSurvey::Kind::usable;
  }
  survey.place = std::move(place);
  return survey;
}

int connect_once(const sockaddr_un& address, UniqueFd& out) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return errno;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return errno;
  out = std::move(fd);
  return 0;
}

bool peer_is_same_user(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == our_uid();
}

}  // namespace host
