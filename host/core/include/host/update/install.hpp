// Putting a verified program in place of the running one: a failure at any point leaves the
// old program whole.
#pragma once

#include <filesystem>

#include "host/result.hpp"

namespace host::update {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// A new file that has no name and that only this process can reach, in $TMPDIR (else /tmp).
Result<UniqueFd> private_temp_file();

// Writes the whole content of source (read from its start) into a new file beside target,
// with target's permission bits, syncs it and renames it over target. The new file is
// removed again on any failure.
Result<void> replace_file_atomically(const std::filesystem::path& target, int source);

}  // namespace host::update
