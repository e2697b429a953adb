// Helper operations: the shell's pure rules (state files, hosts, scripts).
#include "helper_registry.hpp"
#include "instance_list.hpp"
#include "json_literal.hpp"
#include "page_scripts.hpp"
#include "server_names.hpp"
#include "windows.hpp"

namespace {

std::optional<std::string> optional_text(const helper::Json& request, const char* key) {
  if (!request.contains(key) || request[key].is_null()) return std::nullopt;
  return request[key].get<std::string>();
}

helper::Json records_json(const std::vector<talvo::InstanceRecord>& records) {
  helper::Json out = helper::Json::array();
  for (const auto& r : records) out.push_back({r.index, r.server});
  return out;
}

TALVO_HELPER_OP("shell.load", [](const helper::Json& request) -> helper::Json {
  auto list = talvo::load_cloud_list(optional_text(request, "clouds"), optional_text(request, "next"),
                                     optional_text(request, "principal"));
  return {{"clouds", records_json(list.clouds)}, {"next", list.next}, {"principal", list.principal}};
});

TALVO_HELPER_OP("shell.serialize", [](const helper::Json& request) -> helper::Json {
  std::vector<talvo::InstanceRecord> records;
  for (const auto& e : request.at("entries"))
    records.push_back({e.at(0).get<uint32_t>(), e.at(1).get<std::string>()});
  return {{"text", talvo::serialize_instances(records)}};
});

TALVO_HELPER_OP("shell.json_literal", [](const helper::Json& request) -> helper::Json {
  return {{"literal", talvo::json_string_literal(request.at("text").get<std::string>())}};
});

TALVO_HELPER_OP("shell.server_script", [](const helper::Json& request) -> helper::Json {
  return {{"script", talvo::server_script(request.at("server").get<std::string>())}};
});

// Every script the shell builds, by name, for the given inputs.
TALVO_HELPER_OP("shell.script", [](const helper::Json& request) -> helper::Json {
  const std::string name = request.at("name").get<std::string>();
  auto text = [&](const char* key) { return request.at(key).get<std::string>(); };
  std::string script;
  if (name == "dispatch_event") {
    script = talvo::dispatch_event_js(text("event"), text("detail"));
  } else if (name == "kept_call") {
    script = talvo::kept_call_js(text("text"));
  } else if (name == "set_hash") {
    script = talvo::set_hash_js(text("target"));
  } else if (name == "auth_link") {
    script = talvo::auth_link_js(text("cloud"), text("secret"));
  } else if (name == "session") {
    script = talvo::session_script();
  } else if (name == "avatar") {
    script = talvo::avatar_script();
  } else if (name == "instance_report") {
    script = talvo::instance_report_script(request.at("index").get<uint32_t>());
  } else if (name == "call_session") {
    script = talvo::call_window_session_script();
  } else if (name == "server") {
    script = talvo::server_script(text("server"));
  } else {
    return {{"error", "no script " + name}};
  }
  return {{"script", script}};
});

TALVO_HELPER_OP("shell.display_host", [](const helper::Json& request) -> helper::Json {
  return {{"value", talvo::display_host(request.at("text").get<std::string>())}};
});

TALVO_HELPER_OP("shell.normalize_server", [](const helper::Json& request) -> helper::Json {
  auto v = talvo::normalize_server(request.at("text").get<std::string>());
  if (!v) return {{"refused", true}};
  return {{"value", *v}};
});

}  // namespace
