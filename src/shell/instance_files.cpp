#include "instance_files.hpp"

#include <string>
#include <string_view>

#include "instance_list.hpp"
#include "state_files.hpp"

namespace talvo {
namespace {

std::optional<std::filesystem::path> state_path(const host::App& app, const char* name) {
  auto dir = app.roaming_data_dir();
  if (!dir) return std::nullopt;
  return *dir / name;
}

std::optional<std::string> read_if(const std::optional<std::filesystem::path>& path) {
  return path ? read_state_file(*path) : std::nullopt;
}

void save_text(const std::optional<std::filesystem::path>& path, std::string_view content) {
  if (path) host::ignore_failure(write_state_file(*path, content));
}

}  // namespace

std::optional<std::filesystem::path> clouds_file_path(const host::App& app) {
  return state_path(app, "clouds");
}
std::optional<std::filesystem::path> next_file_path(const host::App& app) {
  return state_path(app, "next");
}
std::optional<std::filesystem::path> principal_file_path(const host::App& app) {
  return state_path(app, "principal");
}

CloudList read_cloud_list(const host::App& app) {
  return load_cloud_list(read_if(clouds_file_path(app)), read_if(next_file_path(app)),
                         read_if(principal_file_path(app)));
}

void save_clouds(const host::App& app, const std::vector<InstanceRecord>& entries) {
  save_text(clouds_file_path(app), serialize_instances(entries));
}
void save_next(const host::App& app, uint32_t value) {
  save_text(next_file_path(app), std::to_string(value));
}
void save_principal(const host::App& app, uint32_t value) {
  save_text(principal_file_path(app), std::to_string(value));
}

}  // namespace talvo
