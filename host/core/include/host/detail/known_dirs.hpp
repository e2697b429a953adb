// The framework's well-known directories, with their XDG meanings: the base directories,
// the user's directories of user-dirs.dirs, and the application's own under its identifier.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/environment.hpp"
#include "host/result.hpp"

namespace host {

// "audio", "cache", "config", "data", "local_data", "desktop", "document", "download",
// "executable", "font", "home", "picture", "public", "runtime", "template", "video",
// "resource", "temp", "app_config", "app_data", "app_local_data", "app_cache", "app_log".
const std::vector<std::string>& known_dir_names();

// not_found when the system has none (no runtime directory, no music directory set up);
// invalid_argument for a name not in the list.
Result<std::filesystem::path> known_dir(std::string_view name, const Environment& env,
                                        const std::string& identifier);

// The value user-dirs.dirs gives `key` (such as "XDG_DOWNLOAD_DIR"): "$HOME/…" or an
// absolute path in double quotes; nothing when the line is missing or malformed.
std::optional<std::filesystem::path> parse_user_dir(std::string_view file, std::string_view key,
                                                    const std::filesystem::path& home);

}  // namespace host
