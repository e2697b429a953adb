/*
 * Ties the instance list's three state files to the application: each path comes from
 * state_file_path with that file's name, read_cloud_list reads all three through read_state_file
 * and passes the texts to load_cloud_list, and each save writes one file's text through
 * save_state_file.
 */
#include "instance_files.hpp"

#include <string>

#include "instance_list.hpp"
#include "state_files.hpp"

namespace talvo {

std::optional<std::filesystem::path> clouds_file_path(const host::App& app) {
  return state_file_path(app, kCloudsFile);
}
std::optional<std::filesystem::path> next_file_path(const host::App& app) {
  return state_file_path(app, kNextFile);
}
std::optional<std::filesystem::path> principal_file_path(const host::App& app) {
  return state_file_path(app, kPrincipalFile);
}

CloudList read_cloud_list(const host::App& app) {
  return load_cloud_list(read_state_file(clouds_file_path(app)), read_state_file(next_file_path(app)),
                         read_state_file(principal_file_path(app)));
}

void save_clouds(const host::App& app, const std::vector<InstanceRecord>& entries) {
  save_state_file(app, clouds_file_path(app), serialize_instances(entries));
}
void save_next(const host::App& app, uint32_t value) {
  // next and principal are stored as decimal text, so 7 is written as "7".
  save_state_file(app, next_file_path(app), std::to_string(value));
}
void save_principal(const host::App& app, uint32_t value) {
  save_state_file(app, principal_file_path(app), std::to_string(value));
}

}  // namespace talvo
