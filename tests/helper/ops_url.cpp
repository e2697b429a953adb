// Test-helper operations of host_url, for the differential test against Node's URL.
//   url.parse {input, base?}  -> {failure: true} or the JavaScript getters' values
//   url.form  {input}         -> {pairs: [[name, value], ...]}
#include <optional>
#include <string>

#include <host/url.hpp>

#include "helper_registry.hpp"

namespace {

helper::Json url_parse(const helper::Json& request) {
  const auto input = request.at("input").get<std::string>();
  std::optional<host::url::Url> base;
  if (request.contains("base") && !request.at("base").is_null()) {
    base = host::url::parse(request.at("base").get<std::string>());
    if (!base) return {{"failure", true}};
  }
  const auto url = host::url::parse(input, base ? &*base : nullptr);
  if (!url) return {{"failure", true}};
  return {
      {"href", url->href()},         {"protocol", url->protocol()},   {"username", url->username()},
      {"password", url->password()}, {"host", url->host_with_port()}, {"hostname", url->hostname()},
      {"port", url->port_string()},  {"pathname", url->pathname()},   {"search", url->search()},
      {"hash", url->hash()},         {"origin", url->origin()},
  };
}

helper::Json url_form(const helper::Json& request) {
  helper::Json pairs = helper::Json::array();
  for (const auto& [name, value] : host::url::parse_form_urlencoded(request.at("input").get<std::string>())) {
    pairs.push_back({name, value});
  }
  return {{"pairs", pairs}};
}

}  // namespace

TALVO_HELPER_OP("url.parse", url_parse);
TALVO_HELPER_OP("url.form", url_form);
