// Helper operations: the shell's pure rules (state files, hosts, scripts).
#include "helper_registry.hpp"
#include "instance_list.hpp"
#include "json_literal.hpp"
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

TALVO_HELPER_OP("shell.display_host", [](const helper::Json& request) -> helper::Json {
  return {{"value", talvo::display_host(request.at("text").get<std::string>())}};
});

TALVO_HELPER_OP("shell.normalize_server", [](const helper::Json& request) -> helper::Json {
  auto v = talvo::normalize_server(request.at("text").get<std::string>());
  if (!v) return {{"refused", true}};
  return {{"value", *v}};
});

}  // namespace
