// The instance list, its three state files (`clouds`, `next`, `principal`), and the two
// host rules other parts use: the shown form of a host and the acceptance of a bare host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app.hpp"
#include "state.hpp"

namespace talvo {

// The shown form of a server host: the default API host shows as the default instance's
// name; otherwise a leading "api." is dropped.
std::string display_host(std::string_view server);

// Accepts a bare host name (as the URL parser would write it) and gives its shown form.
std::optional<std::string> normalize_server(std::string_view text);

// Loading rules of the three files; contents are nothing when a file is absent.
std::vector<InstanceRecord> parse_clouds(const std::optional<std::string>& content);
uint32_t compute_next(const std::vector<InstanceRecord>& clouds, const std::optional<std::string>& next_file);
uint32_t compute_principal(const std::vector<InstanceRecord>& clouds,
                           const std::optional<std::string>& principal_file);
CloudList load_cloud_list(const std::optional<std::string>& clouds_file, const std::optional<std::string>& next_file,
                          const std::optional<std::string>& principal_file);

std::string serialize_instances(const std::vector<InstanceRecord>& entries);
// The server of the first entry with this index, or the empty text.
std::string server_of(const std::vector<InstanceRecord>& entries, uint32_t index);
void drop_cloud_index(std::vector<InstanceRecord>& entries, uint32_t index);
void dedup_clouds_by_host(std::vector<InstanceRecord>& entries);

std::optional<std::filesystem::path> clouds_file_path(const host::App& app);
std::optional<std::filesystem::path> next_file_path(const host::App& app);
std::optional<std::filesystem::path> principal_file_path(const host::App& app);

// Write the files; failures are ignored.
void save_clouds(const host::App& app, const std::vector<InstanceRecord>& entries);
void save_next(const host::App& app, uint32_t value);
void save_principal(const host::App& app, uint32_t value);

uint32_t principal_index(const host::App& app);

}  // namespace talvo

namespace talvo {

// Hands out the next free index and moves it on. The last index, 4294967295, is never
// handed out, so the next free index never wraps and no two instances share an index.
std::optional<uint32_t> take_next_index(CloudList& list);

}  // namespace talvo
