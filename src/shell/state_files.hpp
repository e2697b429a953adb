// Reading and writing the shell's small state files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.hpp"

namespace talvo {

// Far above any real list (a few hundred bytes per instance), low enough that a file
// pointing at something endless cannot exhaust the machine.
inline constexpr uint64_t kMaxStateFileSize = 64ull << 20;

// The whole file as UTF-8 text; nothing when it is missing, not a regular file, larger than
// kMaxStateFileSize, unreadable or not UTF-8.
std::optional<std::string> read_state_file(const std::filesystem::path& path);

// Replaces the file's content atomically: a temporary file beside it, flushed to disk,
// renamed over the old one, the directory flushed. A crash at any moment leaves the old
// content or the new one, never a mix. The directory is created first. Callers ignore
// failures: the choice is kept in memory and written again with the next change.
host::Result<void> write_state_file(const std::filesystem::path& path, std::string_view content);

}  // namespace talvo
