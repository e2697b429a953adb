#include "server_names.hpp"

#include "build_settings.hpp"
#include "host/url.hpp"
#include "text_rules.hpp"

namespace talvo {

std::string display_host(std::string_view server) {
  if (server == build_settings::kDefaultApiHost) return build_settings::kDefaultInstanceName;
  if (server.starts_with("api.")) return std::string(server.substr(4));
  return std::string(server);
}

namespace {

bool is_host_text(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);  // the root's label
  if (has_control_or_white_space(host)) return false;
  for (size_t start = 0;;) {
    const size_t dot = host.find('.', start);
    const size_t end = dot == std::string_view::npos ? host.size() : dot;
    if (end == start) return false;  // an empty label, or no host at all
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

bool names_server(std::string_view server) {
  return is_host_text(server) && is_host_text(display_host(server));
}

std::optional<std::string> normalize_server(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto url = host::url::parse("https://" + std::string(text));
  if (!url || !url->host()) return std::nullopt;
  const std::string h = ascii_lower(*url->host());
  if (!url->username().empty() || !url->password().empty() || url->port() || url->has_opaque_path() ||
      url->pathname() != "/" || url->query() || url->fragment())
    return std::nullopt;
  // Anything the parser would have changed makes the text refused.
  if (ascii_lower(text) != h || !names_server(h)) return std::nullopt;
  // A new instance stores the shown form as its server ("api.api." would show as nothing).
  std::string shown = display_host(h);
  if (!names_server(shown)) return std::nullopt;
  return shown;
}

}  // namespace talvo
