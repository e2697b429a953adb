// The pure path operations, and the framework's well-known directories.
#include "command_table.hpp"
#include "host/app.hpp"
#include "host/detail/app_core.hpp"
#include "host/detail/known_dirs.hpp"
#include "host/detail/path_ops.hpp"

namespace host::commands {
namespace {

// A non-object args, a missing key, a non-array value and any non-string element all give the same
// invalid_argument error, so one bad element rejects the whole call. An empty list passes through
// to the operation.
Result<std::vector<std::string>> paths_arg(const nlohmann::json& args) {
  auto it = args.is_object() ? args.find("paths") : args.end();
  if (it == args.end() || !it->is_array())
    return error(ErrorKind::invalid_argument, "invalid argument paths: expected a list of strings");
  std::vector<std::string> paths;
  for (const auto& p : *it) {
    if (!p.is_string())
      return error(ErrorKind::invalid_argument, "invalid argument paths: expected a list of strings");
    paths.push_back(p.get<std::string>());
  }
  return paths;
}

// An operation of one path.
template <class Op>
void add_unary(Table& table, const std::string& name, Op op) {
  // The op is copied into the handler. "path" is the only argument read, and a missing or
  // non-string one fails before op runs.
  table.add(name,
            [op](Invoke& c) -> Result<nlohmann::json> { return op(HOST_TRY(string_arg(c.args(), "path"))); });
}

}  // namespace

void add_path_commands(Table& table) {
  table.add("host:path.resolve_directory", [](Invoke& c) -> Result<nlohmann::json> {
    const auto directory = HOST_TRY(string_arg(c.args(), "directory"));
    const auto path = HOST_TRY(optional_string_arg(c.args(), "path"));
    auto app = c.app().core();
    // The directory name is resolved against the environment and the app's identifier. An unknown
    // name's error is returned as it is.
    auto dir = HOST_TRY(known_dir(directory, app->environment(), c.app().config().identifier));
    // A missing path and an empty one both answer the directory itself, with no trailing join.
    if (!path || path->empty()) return nlohmann::json(dir.string());
    return nlohmann::json(path_ops::join({dir.string(), *path}));
  });
  table.add("host:path.resolve", [](Invoke& c) -> Result<nlohmann::json> {
    const auto paths = HOST_TRY(paths_arg(c.args()));
    // Relative entries are resolved against the environment's current directory at the time of the
    // call, not at registration.
    return nlohmann::json(path_ops::resolve(paths, c.app().core()->environment().current_dir()));
  });
  table.add("host:path.join", [](Invoke& c) -> Result<nlohmann::json> {
    return nlohmann::json(path_ops::join(HOST_TRY(paths_arg(c.args()))));
  });
  add_unary(table, "host:path.normalize",
            [](const std::string& p) { return nlohmann::json(path_ops::normalize(p)); });
  add_unary(table, "host:path.dirname",
            [](const std::string& p) { return nlohmann::json(path_ops::dirname(p)); });
  add_unary(table, "host:path.extname",
            [](const std::string& p) { return nlohmann::json(path_ops::extname(p)); });
  add_unary(table, "host:path.is_absolute",
            [](const std::string& p) { return nlohmann::json(path_ops::is_absolute(p)); });
  table.add("host:path.basename", [](Invoke& c) -> Result<nlohmann::json> {
    const auto path = HOST_TRY(string_arg(c.args(), "path"));
    // "ext" is optional. The string_view points into *ext, which outlives the basename call.
    const auto ext = HOST_TRY(optional_string_arg(c.args(), "ext"));
    return nlohmann::json(
        path_ops::basename(path, ext ? std::optional<std::string_view>(*ext) : std::nullopt));
  });
}

}  // namespace host::commands
