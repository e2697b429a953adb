// The state-file loading rules on arbitrary bytes: never a crash, every server loaded names
// one, and what loads writes back to a file that loads the same list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "instance_list.hpp"
#include "server_names.hpp"
#include "text_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> content =
      talvo::is_valid_utf8(text) ? std::optional<std::string>(text) : std::nullopt;
  auto list = talvo::load_cloud_list(content, content, content);
  if (list.next == 0) std::abort();
  for (const auto& entry : list.clouds) {
    if (entry.index >= list.next && list.next != UINT32_MAX) std::abort();
  }
  // Every server names one, so the list writes back to a file that loads the same list.
  for (const auto& entry : list.clouds)
    if (!talvo::names_server(entry.server)) std::abort();
  if (talvo::parse_clouds(talvo::serialize_instances(list.clouds)) != list.clouds) std::abort();
  (void)talvo::trim_white_space(text);
  if (auto shown = talvo::normalize_server(text); shown && !talvo::names_server(*shown)) std::abort();
  return 0;
}
