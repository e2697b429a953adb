// The pure path operations pages may ask for, on POSIX paths, with the meanings of Node's
// path.posix (the page's developers know them): nothing here touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::path_ops {

// "." for an empty path; "." and ".." resolved where they can be, repeated slashes folded,
// a trailing slash kept.
std::string normalize(std::string_view path);
// The non-empty parts joined with '/', then normalized ("." when none is left).
std::string join(const std::vector<std::string>& parts);
// From the last absolute part (else from cwd) to one absolute path, without a trailing slash.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
// The last part; without `ext` when it ends with it ("" when it is only that).
std::string basename(std::string_view path, std::optional<std::string_view> ext = std::nullopt);
// From the last '.' of the last part ("" when it has none, or only a leading one).
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace host::path_ops
