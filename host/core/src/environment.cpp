/*
 * Answers questions about the process's surroundings from the environment, the password database
 * and /proc: its directories, arguments, executable and variables. Directory lookups take an
 * absolute XDG variable first and otherwise fall back to defaults under the home directory. The
 * runtime directory falls back to a per-uid folder under TMPDIR or /tmp, which is created with
 * mode 0700 and then checked. The environment is read afresh on each call, while arguments_ and
 * executable_ are held by the object. exit_process flushes the output streams and ends the process
 * with _exit, so exit handlers do not run.
 */
#include "host/environment.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "private_runtime_dir.hpp"

namespace host {
namespace {

// Unset, empty and relative values all give nullopt, so callers fall back to their own defaults.
std::optional<std::filesystem::path> env_dir(const char* name) {
  const char* v = std::getenv(name);
  // The XDG rules ignore relative paths.
  if (v && *v == '/') return std::filesystem::path(v);
  return std::nullopt;
}

// $HOME when it is an absolute path, else the password database's entry for our uid (as
// GLib does): a session started without HOME still finds the user's files.
std::optional<std::filesystem::path> find_home_dir() {
  if (auto home = env_dir("HOME")) return home;
  // sysconf returns -1 when there is no fixed bound, and 4096 bytes is the starting size then.
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 4096);
  struct passwd entry {};
  struct passwd* found = nullptr;
  int rc;
  // getpwuid_r reports ERANGE when the entry's strings do not fit, so the buffer doubles (4096,
  // 8192, … up to 1048576). A further ERANGE at that size ends the loop, and the error stands.
  while ((rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  // No entry (rc 0 with found null), any error, or a relative home directory all give nullopt.
  if (rc != 0 || !found || !entry.pw_dir || entry.pw_dir[0] != '/') return std::nullopt;
  return std::filesystem::path(entry.pw_dir);
}

// The arguments the process was started with (program first), each as its bytes.
std::vector<std::string> read_process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // The file is read whole; each argument ends with a NUL byte, the last one included.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  // Splits on NUL, so "a\0b\0" gives "a" and "b". The final NUL adds no empty argument because
  // start then equals the size, but "a\0\0b\0" keeps an empty middle argument. An unreadable file
  // gives an empty list.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

std::string private_runtime_path() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored, the same rule the XDG variables follow.
  std::string dir = tmp && *tmp == '/' ? tmp : "/tmp";
  // One trailing slash is dropped, so "/var/tmp/" and "/var/tmp" agree. "/" is kept whole, which
  // gives "//host-runtime-1000" for uid 1000.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/host-runtime-" + std::to_string(::getuid());
}

Result<std::filesystem::path> private_runtime_dir() {
  const std::filesystem::path dir = private_runtime_path();
  // EEXIST passes, so an existing entry, whoever made it, is judged by the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return error(ErrorKind::io, "cannot create " + dir.string());
  struct stat st {};
  // lstat rather than stat makes a symlink fail S_ISDIR. The directory must also belong to our uid
  // and have no group or other permission bits.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077))
    return error(ErrorKind::io, "unsafe runtime directory " + dir.string());
  return dir;
}

std::vector<std::string> ProcessEnvironment::process_arguments() const {
  // Arguments held by the object win; otherwise /proc/self/cmdline is read again on every call.
  return arguments_ ? *arguments_ : read_process_arguments();
}

std::string ProcessEnvironment::current_dir() const {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  // An unreachable or removed working directory gives an empty string rather than an error.
  return ec ? std::string() : p.string();
}

Result<std::filesystem::path> ProcessEnvironment::base_dir(DataDir kind) const {
  // roaming uses XDG_CONFIG_HOME and every other kind uses XDG_DATA_HOME. Without them the result
  // is ~/.config or ~/.local/share.
  if (auto dir = env_dir(kind == DataDir::roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) return *dir;
  auto home = find_home_dir();
  if (!home) return error(ErrorKind::not_found, "no home directory");
  return kind == DataDir::roaming ? *home / ".config" : *home / ".local" / "share";
}

Result<std::filesystem::path> ProcessEnvironment::runtime_dir() const {
  if (auto dir = env_dir("XDG_RUNTIME_DIR")) return *dir;
  // Without a runtime directory, a private one of our own.
  return private_runtime_dir();
}

// Gives an empty path on failure, which executable_path then reports as not_found.
std::filesystem::path ProcessEnvironment::read_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

Result<std::filesystem::path> ProcessEnvironment::executable_path() const {
  if (executable_.empty()) return error(ErrorKind::not_found, "the program's own file cannot be found");
  return executable_;
}

Result<std::filesystem::path> ProcessEnvironment::home_dir() const {
  auto home = find_home_dir();
  if (!home) return error(ErrorKind::not_found, "no home directory");
  return *home;
}

std::optional<std::string> ProcessEnvironment::variable(const std::string& name) const {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void ProcessEnvironment::exit_process(int code) {
  // Only the output streams: another thread may hold a lock on stdin while it reads.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

std::unique_ptr<Environment> process_environment() {
  return std::make_unique<ProcessEnvironment>();
}

}  // namespace host
