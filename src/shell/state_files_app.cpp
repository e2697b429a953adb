// The state files of one application: where they lie, and writing them without losing
// what was there.
#include <cstdio>

#include "state_files.hpp"

namespace talvo {

std::optional<std::filesystem::path> state_file_path(const host::App& app, std::string_view name) {
  auto dir = app.roaming_data_dir();
  if (!dir) return std::nullopt;
  return *dir / name;
}

std::optional<std::string> read_state_file(const std::optional<std::filesystem::path>& path) {
  return path ? read_state_file(*path) : std::nullopt;
}

void save_state_file(const host::App& app, const std::optional<std::filesystem::path>& path,
                     std::string_view content) {
  if (!path) return;
  // Moved aside only once the new content is on disk, so the place is empty for a moment at
  // most; when it cannot be moved, nothing is written over it.
  std::optional<KeptAside> kept;
  host::ignore_failure(write_state_file(*path, content, [&]() -> host::Result<void> {
    kept = HOST_TRY(keep_unusable_aside(*path, app.clock().unix_seconds()));
    return {};
  }));
  if (kept)
    std::fprintf(stderr, "the state file %s could not be used (%s): it is kept as %s\n", path->c_str(),
                 kept->reason.c_str(), kept->kept.c_str());
}

void remove_stale_temporaries(const host::App& app) {
  if (auto dir = app.roaming_data_dir()) remove_stale_temporaries(*dir, kStateFiles);
}

}  // namespace talvo
