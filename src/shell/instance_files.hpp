// The instance list's three state files (`clouds`, `next`, `principal`) in the roaming
// data directory: where they are, reading them into a list, writing them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/app.hpp"
#include "state.hpp"

namespace talvo {

// Nothing when the application has no roaming data directory.
std::optional<std::filesystem::path> clouds_file_path(const host::App& app);
std::optional<std::filesystem::path> next_file_path(const host::App& app);
std::optional<std::filesystem::path> principal_file_path(const host::App& app);

// The list the three files give; a file that cannot be read counts as absent. Writes nothing.
CloudList read_cloud_list(const host::App& app);

// Write the files; failures are ignored.
void save_clouds(const host::App& app, const std::vector<InstanceRecord>& entries);
void save_next(const host::App& app, uint32_t value);
void save_principal(const host::App& app, uint32_t value);

}  // namespace talvo
