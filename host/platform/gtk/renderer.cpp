/*
 * Lists /dev/dri and passes whether a render node is present, together with a reader of the
 * current environment, to the shared renderer choice. It then writes each variable that choice
 * returns.
 */
#include "renderer.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/detail/renderer_choice.hpp"

namespace host::gtk {

Result<void> choose_renderer() {
  std::vector<std::string> entries;
  std::error_code ec;
  // A missing /dev/dri is the common case this is for: the iterator is then simply empty.
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path().filename().string());
  const auto lookup = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
  for (const auto& [name, value] : renderer::engine_variables(renderer::has_render_node(entries), lookup))
    if (::setenv(name.c_str(), value.c_str(), 0) != 0) return error(ErrorKind::io, std::strerror(errno));
  return {};
}

}  // namespace host::gtk
