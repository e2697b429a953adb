/*
 * Decides whether the web engine gets WEBKIT_DISABLE_DMABUF_RENDERER=1: only when no render node
 * is listed and lookup finds none of kUserChoices set.
 */
#include "host/detail/renderer_choice.hpp"

namespace host::renderer {

bool has_render_node(const std::vector<std::string>& dri_entries) {
  constexpr std::string_view prefix = "renderD";
  for (const std::string& name : dri_entries)
    if (name.size() > prefix.size() && std::string_view(name).substr(0, prefix.size()) == prefix) return true;
  return false;
}

std::vector<std::pair<std::string, std::string>> engine_variables(
    bool render_node, const std::function<std::optional<std::string>(std::string_view)>& lookup) {
  if (render_node) return {};
  for (const char* name : kUserChoices)
    if (lookup(name)) return {};
  return {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
}

}  // namespace host::renderer
