// Instance windows: labels, creation with all their settings, the lookups the other
// parts use to find the window to act on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app.hpp"

namespace talvo {

inline constexpr const char* kMainLabel = "main";
inline constexpr const char* kCallLabel = "call";

// "main" for instance 0, "cloud-{}" otherwise.
std::string cloud_label(uint32_t index);
// "main" is 0; "cloud-" followed by an unsigned 32-bit decimal is that number.
std::optional<uint32_t> cloud_index_from_label(std::string_view label);

// "Talvo" for the empty server, else "Talvo — " and the shown host.
std::string window_title(std::string_view server);

host::WindowBuilder& copy_main_window_option(host::WindowBuilder& builder,
                                             const std::vector<host::WindowConfig>& windows);
host::WindowBuilder& apply_cloud_data_dir(const host::App& app, host::WindowBuilder& builder, uint32_t index);
// The instance's listed server, or "" when it has none.
std::string listed_server(const host::App& app, uint32_t index);
// The script that starts every page of the window on that server; nothing for no server.
host::WindowBuilder& apply_server_script(host::WindowBuilder& builder, std::string_view server);

// Creates the window of an instance, or shows and focuses it when it exists.
void open_cloud_window(const host::App& app, uint32_t index);
std::optional<host::Window> principal_window(const host::App& app);
// The window of an instance, created when it is not open; an open one is not brought forward.
std::optional<host::Window> instance_window(const host::App& app, uint32_t index);
std::optional<host::Window> last_active_window(const host::App& app);
std::optional<host::Window> focused_cloud_window(const host::App& app);
// Runs the script in the window the user works in and brings that window forward.
void eval_in_active_window(const host::App& app, std::string script);

// Shows, then focuses; failures ignored.
void show_and_focus(host::Window& window);

}  // namespace talvo
