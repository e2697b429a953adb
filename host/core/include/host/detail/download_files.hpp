// Where a download is written, so that no download ever replaces, deletes or writes through
// a link to a file that was already there, whatever name the page suggests.
//
// Before the transfer starts, a fresh name in the download directory is created
// exclusively (an empty placeholder: "name.ext", else "name (1).ext", "name (2).ext", …)
// beside a private directory of our own, made exclusively too. The engine writes only
// inside that private directory — its temporary files included, whatever it names them —
// and the finished file then moves to its fresh name, never over anything but our own
// placeholder. The backends only choose the directory and tell their engine where to write.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "host/result.hpp"

namespace host::downloads {

// How many numbered names are tried before a download is refused.
inline constexpr unsigned kMaxNumber = 999;
// The name of a download whose suggested name leaves nothing usable.
inline constexpr const char* kFallbackName = "download";

// The suggested name as a plain, visible file name: its last path part only, without
// control or text-direction characters, without leading dots or spaces (so neither hidden
// nor "." nor ".."), at most a little over 200 bytes; kFallbackName when nothing is left.
std::string safe_file_name(std::string_view suggested);

// The n-th name tried for `name`: the name itself for 0, else "stem (n).ext"
// ("stem (n)" when there is no extension).
std::string numbered_name(std::string_view name, unsigned n);

class DownloadFile {
 public:
  // Reserves a fresh name for a download suggested as `suggested` in `dir` (an absolute
  // path to an existing directory) and makes the private directory it is written in.
  static Result<DownloadFile> reserve(const std::filesystem::path& dir, std::string_view suggested);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&& other) noexcept;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // A download neither completed nor abandoned is abandoned.
  ~DownloadFile();

  // The fresh name reserved in the download directory.
  std::filesystem::path path() const;
  // Where the engine writes the file (inside the private directory).
  std::filesystem::path staging_path() const;

  // The engine has finished writing: the file takes the reserved name (or, should that
  // name no longer be our placeholder, the next free one) and the private directory goes.
  // Returns where the file now is.
  Result<std::filesystem::path> complete();
  // The download failed or was cancelled: removes the placeholder (while it is still our
  // own, empty file) and the private directory with what the engine left in it.
  Result<void> abandon();

 private:
  DownloadFile() = default;
  void close_all();
  void remove_placeholder();
  Result<void> remove_staging();

  std::filesystem::path dir_;
  std::string name_;     // the safe name the numbering starts from
  unsigned number_ = 0;  // the number of the reserved name
  std::string staging_;  // the private directory's name in dir_
  int dir_fd_ = -1;
  int staging_fd_ = -1;
  bool placeholder_ = false;
  dev_t placeholder_dev_ = 0;
  ino_t placeholder_ino_ = 0;
};

}  // namespace host::downloads
