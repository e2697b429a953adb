// How the framework's page commands are written: each owner's file adds its commands to
// the table, as functions from the call to a JSON answer or an error, which the table turns
// into the page's resolve or reject. Argument readers give the page a clear rejection.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/facility.hpp"
#include "host/geometry.hpp"
#include "host/invoke.hpp"
#include "host/result.hpp"
#include "host/window.hpp"

namespace host::commands {

using Run = std::function<Result<nlohmann::json>(Invoke&)>;

class Table {
 public:
  // A command that answers at once.
  void add(const std::string& name, Run run);
  // One that answers on its own (later, from another thread).
  void add_async(const std::string& name, std::function<void(Invoke&, const CallScopes&)> run);
  // Known, so that pages hear "not allowed" rather than "not found"; never run.
  void add_refused(const std::string& name);

  std::map<std::string, FacilityCommand, std::less<>>& entries() { return entries_; }

 private:
  std::map<std::string, FacilityCommand, std::less<>> entries_;
};

// The table of every framework command; each owner adds its own.
void add_app_commands(Table& table);
void add_event_commands(Table& table);
void add_image_commands(Table& table);
void add_path_commands(Table& table);
void add_window_commands(Table& table);
void add_webview_commands(Table& table);
void add_menu_commands(Table& table);
void add_tray_commands(Table& table);

// --- reading the page's arguments ---
Result<std::string> string_arg(const nlohmann::json& args, const char* name);
Result<std::optional<std::string>> optional_string_arg(const nlohmann::json& args, const char* name);
// A resource's or handler's number, or a count of pixels.
Result<uint32_t> id_arg(const nlohmann::json& args, const char* name);
Result<bool> bool_arg(const nlohmann::json& args, const char* name);
Result<double> number_arg(const nlohmann::json& args, const char* name);
// Any JSON value, null when absent.
nlohmann::json any_arg(const nlohmann::json& args, const char* name);
// An event's name: letters, digits, '-', '/', ':' and '_', at most 256 of them.
Result<std::string> event_name_arg(const nlohmann::json& args, const char* name);

// The window a query is about: the one named by "label", else the caller's.
Result<Window> target_window(Invoke& call);

// --- answers ---
nlohmann::json to_json(PhysicalSize size);
nlohmann::json to_json(PhysicalPosition position);
nlohmann::json to_json(const Monitor& monitor);

}  // namespace host::commands
