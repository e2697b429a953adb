/*
 * Maps a directory name such as "cache" or "app_log" to a path by XDG rules, through a table of
 * resolvers that read the Environment. A resolver uses the XDG variable when it holds an absolute
 * path, and otherwise a place under the home. User directories such as desktop or download come
 * from user-dirs.dirs in the roaming base, parsed by parse_user_dir. Only the app_ entries use the
 * identifier, which they append as a subdirectory. known_dir_names lists the table's keys.
 */
#include "host/detail/known_dirs.hpp"

#include <fstream>
#include <iterator>
#include <map>

namespace host {
namespace {

// An XDG variable counts only when it holds an absolute path.
std::optional<std::filesystem::path> xdg_variable(const Environment& env, const std::string& name) {
  auto value = env.variable(name);
  if (value && !value->empty() && value->front() == '/') return std::filesystem::path(*value);
  return std::nullopt;
}

Result<std::filesystem::path> base(const Environment& env, const char* variable, const char* under_home) {
  if (auto dir = xdg_variable(env, variable)) return *dir;
  // With XDG_CACHE_HOME unset or relative and the home at /home/u, "cache" gives /home/u/.cache.
  return HOST_TRY(env.home_dir()) / under_home;
}

// A user directory of user-dirs.dirs; the desktop falls back to ~/Desktop as the
// xdg-user-dirs rules say, the others are then unknown.
Result<std::filesystem::path> user_dir(const Environment& env, const std::string& key) {
  const auto home = HOST_TRY(env.home_dir());
  const auto config = HOST_TRY(env.base_dir(DataDir::roaming));
  // A missing or unreadable file leaves text empty, so the lookup falls through to the defaults
  // below.
  std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
  std::string text;
  // The file is a few lines; a larger one is not one of these.
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text.size() > 65536) text.clear();
  if (auto dir = parse_user_dir(text, key, home)) return *dir;
  if (key == "XDG_DESKTOP_DIR") return home / "Desktop";
  return error(ErrorKind::not_found, "no " + key + " is set up");
}

Result<std::filesystem::path> program_dir(const Environment& env) {
  // The directory that holds the running executable; "resource" resolves to it.
  return HOST_TRY(env.executable_path()).parent_path();
}

using Resolver = Result<std::filesystem::path> (*)(const Environment&, const std::string&);

const std::map<std::string, Resolver, std::less<>>& resolvers() {
  // Keys of a std::map are sorted, so known_dir_names comes out in alphabetical order. std::less<>
  // lets known_dir look up a string_view directly.
  static const std::map<std::string, Resolver, std::less<>> table{
      {"audio", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_MUSIC_DIR"); }},
      {"cache", [](const Environment& e, const std::string&) { return base(e, "XDG_CACHE_HOME", ".cache"); }},
      {"config", [](const Environment& e, const std::string&) { return e.base_dir(DataDir::roaming); }},
      {"data", [](const Environment& e, const std::string&) { return e.base_dir(DataDir::local); }},
      {"local_data", [](const Environment& e, const std::string&) { return e.base_dir(DataDir::local); }},
      {"desktop", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_DESKTOP_DIR"); }},
      {"document", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_DOCUMENTS_DIR"); }},
      {"download", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_DOWNLOAD_DIR"); }},
      {"executable",
       [](const Environment& e, const std::string&) { return base(e, "XDG_BIN_HOME", ".local/bin"); }},
      {"font",
       [](const Environment& e, const std::string&) -> Result<std::filesystem::path> {
         return HOST_TRY(e.base_dir(DataDir::local)) / "fonts";
       }},
      {"home", [](const Environment& e, const std::string&) { return e.home_dir(); }},
      {"picture", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_PICTURES_DIR"); }},
      {"public", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_PUBLICSHARE_DIR"); }},
      {"runtime",
       [](const Environment& e, const std::string&) -> Result<std::filesystem::path> {
         if (auto dir = xdg_variable(e, "XDG_RUNTIME_DIR")) return *dir;
         // Unlike cache or executable, the runtime directory has no fallback under the home.
         return error(ErrorKind::not_found, "no XDG_RUNTIME_DIR is set");
       }},
      {"template", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_TEMPLATES_DIR"); }},
      {"video", [](const Environment& e, const std::string&) { return user_dir(e, "XDG_VIDEOS_DIR"); }},
      {"resource", [](const Environment& e, const std::string&) { return program_dir(e); }},
      {"temp",
       [](const Environment& e, const std::string&) -> Result<std::filesystem::path> {
         if (auto dir = xdg_variable(e, "TMPDIR")) return *dir;
         // TMPDIR counts only when it is absolute, as with the XDG variables; otherwise the result
         // is the fixed /tmp.
         return std::filesystem::path("/tmp");
       }},
      {"app_config",
       [](const Environment& e, const std::string& id) -> Result<std::filesystem::path> {
         return HOST_TRY(e.base_dir(DataDir::roaming)) / id;
       }},
      {"app_data",
       [](const Environment& e, const std::string& id) -> Result<std::filesystem::path> {
         return HOST_TRY(e.base_dir(DataDir::local)) / id;
       }},
      {"app_local_data",
       [](const Environment& e, const std::string& id) -> Result<std::filesystem::path> {
         return HOST_TRY(e.base_dir(DataDir::local)) / id;
       }},
      {"app_cache",
       [](const Environment& e, const std::string& id) -> Result<std::filesystem::path> {
         return HOST_TRY(base(e, "XDG_CACHE_HOME", ".cache")) / id;
       }},
      {"app_log",
       [](const Environment& e, const std::string& id) -> Result<std::filesystem::path> {
         // With identifier "id", this is the local base followed by id/logs.
         return HOST_TRY(e.base_dir(DataDir::local)) / id / "logs";
       }},
  };
  return table;
}

}  // namespace

// Built once from resolvers(), so it holds exactly the names known_dir accepts.
const std::vector<std::string>& known_dir_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& [name, resolver] : resolvers()) all.push_back(name);
    return all;
  }();
  return names;
}

Result<std::filesystem::path> known_dir(std::string_view name, const Environment& env,
                                        const std::string& identifier) {
  auto it = resolvers().find(name);
  // An unknown name is invalid_argument, while a known directory that is not set up comes back
  // from its resolver as not_found.
  if (it == resolvers().end())
    return error(ErrorKind::invalid_argument, "unknown directory " + std::string(name));
  return it->second(env, identifier);
}

// Accepts lines of the form KEY="$HOME/sub" or KEY="/abs/path" after optional leading spaces or
// tabs, and skips every other line. Each matching line overwrites the result, so the last one
// wins, even when it is "$HOME/" and clears an earlier match. Example: XDG_MUSIC_DIR="$HOME/Music"
// with home /home/u gives /home/u/Music.
std::optional<std::filesystem::path> parse_user_dir(std::string_view file, std::string_view key,
                                                    const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The key must be followed at once by =", so a line for XDG_DESKTOP_DIR2 does not match the
    // key XDG_DESKTOP_DIR.
    if (!line.starts_with(key) || line.substr(key.size(), 2) != "=\"") continue;
    line.remove_prefix(key.size() + 2);
    // The value ends at the first quote; a line with no closing quote is skipped.
    const auto close = line.find('"');
    if (close == std::string_view::npos) continue;
    std::string_view value = line.substr(0, close);
    std::string path;
    if (value.starts_with("$HOME")) {
      value.remove_prefix(5);
      // "$HOMEx" is not the home followed by x: after $HOME only a slash or the end of the value
      // is accepted.
      if (!value.empty() && value.front() != '/') continue;
      path = home.string() + std::string(value);
    } else if (value.starts_with('/')) {
      path = std::string(value);
    } else {
      continue;  // the rules allow only these two forms
    }
    // The rules let "$HOME/" stand for "not set up": the home itself is no user directory.
    found = std::filesystem::path(path).lexically_normal();
    // lexically_normal keeps a trailing slash, so "$HOME/" normalizes to the home with an empty
    // last part; both forms are therefore compared.
    if (found == home || found == home / "") found.reset();
  }
  return found;
}

}  // namespace host
