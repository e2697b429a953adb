#include "guard_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "private_runtime_dir.hpp"

namespace host {
namespace {

PlaceSurvey unusable(std::string reason) {
  PlaceSurvey s;
  s.reason = std::move(reason);
  return s;
}

std::string errno_text(int e) {
  return std::strerror(e);
}

// The socket's address: the plain path when sun_path holds it, else a path through the
// directory we hold open (/proc/self/fd/N/name), which both copies can compute.
bool make_address(GuardPlace& place, std::string& reason) {
  auto fits = [&](const std::string& path) {
    if (path.size() >= sizeof place.address.sun_path) return false;
    place.address.sun_family = AF_UNIX;
    std::memcpy(place.address.sun_path, path.c_str(), path.size() + 1);
    return true;
  };
  if (fits(place.socket_path().string())) return true;
  const std::string through_fd = "/proc/self/fd/" + std::to_string(place.dir.get());
  struct stat held {
  }, seen{};
  if (::fstat(place.dir.get(), &held) != 0 || ::stat(through_fd.c_str(), &seen) != 0 ||
      held.st_dev != seen.st_dev || held.st_ino != seen.st_ino) {
    reason = "the socket path is too long and /proc cannot shorten it";
    return false;
  }
  if (fits(through_fd + "/" + place.socket_name)) return true;
  reason = "the socket name is too long";
  return false;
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
  const auto fallback = private_runtime_path();
  std::vector<GuardCandidate> out;
  if (runtime_dir) out.push_back({*runtime_dir, *runtime_dir == fallback});
  if (!runtime_dir || *runtime_dir != fallback) out.push_back({fallback, true});
  return out;
}

bool valid_identifier(const std::string& identifier) {
  return !identifier.empty() && identifier != "." && identifier != ".." &&
         identifier.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

PlaceSurvey survey_place(const GuardCandidate& candidate, const std::string& identifier) {
  const std::string where = candidate.dir.string() + ": ";
  GuardPlace place;
  place.dir_path = candidate.dir;
  place.socket_name = identifier + ".sock";
  const std::string lock_name = identifier + ".lock";

  // The runtime directory is the session's word and may be reached through a link; the
  // fallback sits in a shared folder, so it is taken only as our own private directory.
  if (candidate.private_dir) {
    if (auto made = private_runtime_dir(); !made) return unusable(made.error().message);
  }
  const int dir_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (candidate.private_dir ? O_NOFOLLOW : 0);
  place.dir.reset(::open(candidate.dir.c_str(), dir_flags));
  if (!place.dir) return unusable(where + errno_text(errno));
  struct stat st {};
  if (::fstat(place.dir.get(), &st) != 0) return unusable(where + errno_text(errno));
  if (candidate.private_dir && (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0))
    return unusable(where + "not a private directory of ours");

  // A directory there cannot be replaced by a socket; anything else a first copy replaces.
  if (::fstatat(place.dir.get(), place.socket_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(st.st_mode))
    return unusable(where + "a directory sits at " + place.socket_name);
  std::string reason;
  if (!make_address(place, reason)) return unusable(where + reason);

  // Never through a link, never blocking on a FIFO, never truncating what is there.
  place.lock.reset(::openat(place.dir.get(), lock_name.c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!place.lock) {
    const int e = errno;
    return unusable(where + lock_name + ": " + (e == ELOOP ? "a link sits there" : errno_text(e)));
  }
  if (::fstat(place.lock.get(), &st) != 0) return unusable(where + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return unusable(where + lock_name + " is not a regular file");
  PlaceSurvey survey;
  if (st.st_uid != ::getuid()) {
    place.lock.reset();
    survey.kind = PlaceSurvey::Kind::foreign;
    survey.reason = where + lock_name + " belongs to another user";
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
  return cred.uid == ::getuid();
}

}  // namespace host
