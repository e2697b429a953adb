// Where the single-instance guard lives: a directory both copies of the program find the
// same way, its lock file and the address of its socket. The runtime directory comes
// first; when it cannot serve (missing, not a directory, something planted at the lock
// path, or at the socket path so that no socket can be made there), the private fallback
// directory does.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/result.hpp"

namespace host {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Plain strings rather than std::filesystem paths: a second start goes through here on every
// launch and should pay for no more than it needs.
struct GuardCandidate {
  std::string dir;
  bool private_dir = false;  // must be ours, mode 0700, and not a link
};

// The candidates in the order both copies try them.
std::vector<GuardCandidate> guard_candidates(const Result<std::filesystem::path>& runtime_dir);

struct GuardPlace {
  std::string dir_path;
  UniqueFd dir;   // held open when checked as private or when the socket's address goes through it
  UniqueFd lock;  // a regular file of ours, opened without following a link
  std::string socket_name;
  sockaddr_un address{};

  std::string socket_path() const { return dir_path + "/" + socket_name; }
  // For the *at() calls: the socket relative to the open directory, or its whole path.
  int at() const { return dir ? dir.get() : AT_FDCWD; }
  std::string socket_at() const { return dir ? socket_name : socket_path(); }
};

struct PlaceSurvey {
  enum class Kind { usable, unusable, foreign };
  Kind kind = Kind::unusable;
  GuardPlace place;    // usable: all of it; foreign: the address only
  std::string reason;  // why not usable
};

// What a candidate directory offers the guard of this identifier.
PlaceSurvey survey_place(const GuardCandidate& candidate, const std::string& identifier);

// An identifier names files: one plain name, nothing that leaves the directory.
bool valid_identifier(const std::string& identifier);

// One connection attempt that never waits: 0 and the socket, or the errno.
int connect_once(const sockaddr_un& address, UniqueFd& out);

bool peer_is_same_user(int fd);

}  // namespace host
