// The instance list's rules: the text of the `clouds` file, the next free index, the
// principal, and the edits made to the list. Pure: no files, no application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state.hpp"

namespace talvo {

// Loading rules of the three files; contents are nothing when a file is absent. A `clouds`
// line whose server cannot name one (names_server) is skipped, but its index still counts
// for the next free index.
std::vector<InstanceRecord> parse_clouds(const std::optional<std::string>& content);
uint32_t compute_next(const std::vector<InstanceRecord>& clouds, const std::optional<std::string>& next_file);
uint32_t compute_principal(const std::vector<InstanceRecord>& clouds,
                           const std::optional<std::string>& principal_file);
CloudList load_cloud_list(const std::optional<std::string>& clouds_file,
                          const std::optional<std::string>& next_file,
                          const std::optional<std::string>& principal_file);

std::string serialize_instances(const std::vector<InstanceRecord>& entries);
// The server of the first entry with this index, or the empty text.
std::string server_of(const std::vector<InstanceRecord>& entries, uint32_t index);
void drop_cloud_index(std::vector<InstanceRecord>& entries, uint32_t index);
// The index of the first entry whose server shows as `shown` (display_host), exactly.
std::optional<uint32_t> find_cloud_by_host(const std::vector<InstanceRecord>& entries,
                                           std::string_view shown);
void dedup_clouds_by_host(std::vector<InstanceRecord>& entries);

// Hands out the next free index and moves it on. The last index, 4294967295, is never
// handed out, so the next free index never wraps and no two instances share an index.
std::optional<uint32_t> take_next_index(CloudList& list);

}  // namespace talvo
