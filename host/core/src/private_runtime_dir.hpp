// The private directory that stands in for $XDG_RUNTIME_DIR when it is unset or cannot
// serve: <tmp>/host-runtime-<uid>, a directory of ours that nobody else may enter.
#pragma once

#include <filesystem>
#include <string>

#include "host/result.hpp"

namespace host {

// Where it is, as a plain string (cheap: a second start asks on every launch); nothing is made.
std::string private_runtime_path();
// Made when missing (mode 0700); an error when something else sits there.
Result<std::filesystem::path> private_runtime_dir();

}  // namespace host
