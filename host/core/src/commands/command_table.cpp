/*
 * Keeps page commands in a table keyed by name and reads a page's JSON arguments into typed
 * values. A synchronous command's Result is turned into resolve or reject on the call; an
 * asynchronous one is handed the call and its scopes and must answer itself; a refused one is
 * stored with no runner. A null member counts as absent, so optional readers accept it and
 * required readers reject it with an invalid_argument error.
 */
#include "command_table.hpp"

#include "host/app.hpp"

namespace host::commands {
namespace {

// Gives messages such as "invalid argument rid: expected a string".
Error bad(const char* name, const char* expected) {
  return error(ErrorKind::invalid_argument,
               std::string("invalid argument ") + name + ": expected " + expected);
}

// Arguments that are not an object, such as an array, make every name absent.
const nlohmann::json* find(const nlohmann::json& args, const char* name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

void Table::add(const std::string& name, Run run) {
  // emplace leaves the first entry in place if a name is added twice; the CallScopes passed in are
  // not used by synchronous commands.
  entries_.emplace(name, FacilityCommand{name, [run = std::move(run)](Invoke& call, const CallScopes&) {
                                           auto answer = run(call);
                                           if (answer.ok())
                                             call.resolve(std::move(answer).value());
                                           else
                                             call.reject(answer.error().message);
                                         }});
}

void Table::add_async(const std::string& name, std::function<void(Invoke&, const CallScopes&)> run) {
  entries_.emplace(name, FacilityCommand{name, std::move(run)});
}

void Table::add_refused(const std::string& name) {
  // The null runner is what marks the command as refused.
  entries_.emplace(name, FacilityCommand{name, nullptr});
}

Result<std::string> string_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  if (!v || !v->is_string()) return bad(name, "a string");
  return v->get<std::string>();
}

Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return bad(name, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

Result<uint32_t> id_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  // The bound is checked in 64 bits, so -1 and 4294967296 are both rejected rather than wrapped.
  if (!v || !v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > int64_t(UINT32_MAX))
    return bad(name, "a whole number from 0 to 4294967295");
  return static_cast<uint32_t>(v->get<int64_t>());
}

Result<bool> bool_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  if (!v || !v->is_boolean()) return bad(name, "true or false");
  return v->get<bool>();
}

Result<double> number_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  if (!v || !v->is_number()) return bad(name, "a number");
  // Integers are accepted as well and converted to double.
  return v->get<double>();
}

nlohmann::json any_arg(const nlohmann::json& args, const char* name) {
  const auto* v = find(args, name);
  // Absent and null both give a JSON null.
  return v ? *v : nlohmann::json();
}

Result<std::string> event_name_arg(const nlohmann::json& args, const char* name) {
  auto text = HOST_TRY(string_arg(args, name));
  // Length is counted in bytes, and any byte outside ASCII fails the check below, so names like
  // "a.b" or ones with accented letters are rejected.
  if (text.empty() || text.size() > 256) return bad(name, "an event name of 1 to 256 characters");
  for (unsigned char c : text) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '/' || c == ':' || c == '_';
    if (!fits) return bad(name, "an event name of letters, digits, '-', '/', ':' and '_'");
  }
  return text;
}

Result<Window> target_window(Invoke& call) {
  auto label = HOST_TRY(optional_string_arg(call.args(), "label"));
  // Without a label the caller's own window is used; a label that names no window is not_found
  // rather than a fallback to the caller.
  if (!label) return call.window();
  auto window = call.app().get_window(*label);
  if (!window) return error(ErrorKind::not_found, "no window labelled " + *label);
  return *window;
}

nlohmann::json to_json(PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

nlohmann::json to_json(PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

nlohmann::json to_json(const Monitor& m) {
  // work_area nests the monitor's work-area position and size under one key.
  return {{"name", m.name},
          {"position", to_json(m.position)},
          {"size", to_json(m.size)},
          {"work_area", {{"position", to_json(m.work_position)}, {"size", to_json(m.work_size)}}},
          {"scale_factor", m.scale_factor}};
}

}  // namespace host::commands
