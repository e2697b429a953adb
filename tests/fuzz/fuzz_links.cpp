// Every link parser on arbitrary text: never a crash, and what they accept keeps the forms'
// own rules (a sign-in secret without '&' or '=', an instance's host that names a server,
// results within their sets and lengths).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/url.hpp"
#include "link_parsing.hpp"
#include "server_names.hpp"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& input : {text, "talvo://" + text}) {
    auto link = host::url::parse(input);
    if (!link) continue;
    if (auto auth = talvo::parse_auth_link(*link)) {
      check(!auth->secret.empty() && auth->secret.find_first_of("&=") == std::string::npos);
      check(talvo::names_server(auth->cloud));
    }
    auto nav = talvo::parse_nav_link(*link);
    if (nav) check(!nav->target.empty() && (!nav->cloud || talvo::names_server(*nav->cloud)));
    if (auto oauth = talvo::parse_oauth_return(*link)) {
      if (oauth->starts_with("result:")) {
        const std::string value = oauth->substr(7);
        check(!value.empty() && value.size() <= 8192 && talvo::is_result_text(value));
      }
    }
    if (auto sso = talvo::parse_sso_return(*link)) {
      if (sso->starts_with("sso_code=")) {
        const std::string value = sso->substr(9);
        check(!value.empty() && value.size() <= 512 && talvo::is_sso_code_text(value));
      }
    }
    auto action = talvo::parse_startup_link(*link);
    // A navigation link that names an instance never becomes a start-up action.
    if (nav && nav->cloud) check(!action);
    auto pairs = host::url::parse_form_urlencoded(link->query().value_or(""));
    if (auto connect = talvo::find_connect_param(pairs)) check(connect->first == "connect");
  }
  return 0;
}
