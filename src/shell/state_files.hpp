// Reading and writing the shell's small state files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/app.hpp"
#include "host/result.hpp"

namespace talvo {

// Far above any real list (a few hundred bytes per instance), low enough that a file
// pointing at something endless cannot exhaust the machine.
inline constexpr uint64_t kMaxStateFileSize = 64ull << 20;

// The four state files, by name, in the roaming data directory.
inline constexpr std::string_view kCloudsFile = "clouds";
inline constexpr std::string_view kNextFile = "next";
inline constexpr std::string_view kPrincipalFile = "principal";
inline constexpr std::string_view kCallModeFile = "call-mode";
inline constexpr std::array<std::string_view, 4> kStateFiles{kCloudsFile, kNextFile, kPrincipalFile,
                                                             kCallModeFile};

// What a state file's path holds: its text when it can be used; otherwise, when something is
// there all the same (a file, a link, a directory...), why it cannot be used.
struct StateFileRead {
  std::optional<std::string> text;
  std::optional<std::string> unusable;
};
StateFileRead inspect_state_file(const std::filesystem::path& path);

// The whole file as UTF-8 text; nothing when it is missing, not a regular file, larger than
// kMaxStateFileSize, unreadable or not UTF-8.
std::optional<std::string> read_state_file(const std::filesystem::path& path);

// Replaces the file's content atomically: a temporary file beside it, flushed to disk,
// renamed over the old one, the directory flushed. A crash at any moment leaves the old
// content or the new one, never a mix. The directory is created first. `before_replacing`,
// when given, runs once the new content is safe on disk, just before the rename; its failure
// stops the write. Callers ignore failures: the choice is kept in memory and written again
// with the next change.
host::Result<void> write_state_file(const std::filesystem::path& path, std::string_view content,
                                    const std::function<host::Result<void>()>& before_replacing = {});

// Whether a directory entry is one of the temporaries write_state_file makes for the file
// `name`, which a write killed halfway leaves behind.
bool is_state_temporary(std::string_view entry, std::string_view name);

// Removes, in `dir`, the regular files named as the temporaries of these state files;
// nothing else. Only for start-up, when no write of this program can be under way.
void remove_stale_temporaries(const std::filesystem::path& dir, std::span<const std::string_view> names);

// Something at a state file's path that could not be used, moved aside.
struct KeptAside {
  std::filesystem::path kept;  // where it is now
  std::string reason;          // why it could not be used
};

// Before a write replaces what is at the path: when something is there that cannot be used,
// it is renamed beside itself, "<name>.unreadable-<UTC date>" (then "-2", "-3"... so an earlier
// one is never replaced). A link is moved itself, so what it points to stays where it is.
// Nothing when the path holds nothing or a usable file; an error when it could not be moved,
// in which case nothing may be written over it.
host::Result<std::optional<KeptAside>> keep_unusable_aside(const std::filesystem::path& path,
                                                           int64_t unix_seconds);

// The application's state files, in its roaming data directory; nothing when that cannot be had.
std::optional<std::filesystem::path> state_file_path(const host::App& app, std::string_view name);
std::optional<std::string> read_state_file(const std::optional<std::filesystem::path>& path);
// Writes a state file, what was there and could not be used first kept aside (said once on
// standard error); failures are ignored, the change stays in memory.
void save_state_file(const host::App& app, const std::optional<std::filesystem::path>& path,
                     std::string_view content);
// Start-up: the temporaries a killed write left beside the state files go.
void remove_stale_temporaries(const host::App& app);

}  // namespace talvo
