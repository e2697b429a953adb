#include "server_names.hpp"

#include "build_settings.hpp"
#include "host/url.hpp"

namespace talvo {

std::string display_host(std::string_view server) {
  if (server == build_settings::kDefaultApiHost) return build_settings::kDefaultInstanceName;
  if (server.starts_with("api.")) return std::string(server.substr(4));
  return std::string(server);
}

namespace {
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

std::optional<std::string> normalize_server(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto url = host::url::parse("https://" + std::string(text));
  if (!url || !url->host()) return std::nullopt;
  const std::string h = ascii_lower(*url->host());
  if (!url->username().empty() || !url->password().empty() || url->port() || url->has_opaque_path() ||
      url->pathname() != "/" || url->query() || url->fragment())
    return std::nullopt;
  // Anything the parser would have changed makes the text refused.
  if (ascii_lower(text) != h || h.empty()) return std::nullopt;
  return display_host(h);
}

}  // namespace talvo
