/*
 * Resolves per-user directories from the XDG environment variables, falling back to paths under
 * HOME, and creates a private runtime directory when none is set. Each lookup reads the
 * environment at call time, so the only state kept is clock_.
 */
#include "host/backend.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {

// Gives a path only when the variable is set and absolute; unset, empty or relative values give
// nullopt, so callers fall through to their fallback.
std::optional<std::filesystem::path> env_dir(const char* name) {
  const char* v = std::getenv(name);
  // The XDG rules ignore relative paths.
  if (v && *v == '/') return std::filesystem::path(v);
  return std::nullopt;
}

}  // namespace

std::string Backend::current_dir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  // A failed lookup, such as a removed working directory, yields an empty string instead of an
  // exception.
  return ec ? std::string() : p.string();
}

Result<std::filesystem::path> Backend::base_dir(DataDir kind) {
  // For example, with neither XDG variable set and HOME=/home/u, roaming gives /home/u/.config and
  // the other kind gives /home/u/.local/share.
  if (auto dir = env_dir(kind == DataDir::roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) return *dir;
  auto home = env_dir("HOME");
  if (!home) return error("no home directory");
  return kind == DataDir::roaming ? *home / ".config" : *home / ".local" / "share";
}

Result<std::filesystem::path> Backend::runtime_dir() {
  if (auto dir = env_dir("XDG_RUNTIME_DIR")) return *dir;
  // Without a runtime directory, a private one of our own under /tmp.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("host-runtime-" + std::to_string(getuid()));
  // EEXIST is accepted so later calls reuse the directory; the checks below then vet whatever
  // already exists there.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return error("cannot create " + dir.string());
  struct stat st {};
  // lstat does not follow a symlink, and the directory is refused if it is not a directory, has
  // another owner, or has any group or other bit set (0750 fails).
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077))
    return error("unsafe runtime directory " + dir.string());
  return dir;
}

const Clock& Backend::clock() { return clock_; }

}  // namespace host
