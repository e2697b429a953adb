// How the web engine draws, chosen before it starts. WebKitGTK's DMA-BUF renderer needs a GPU
// render node; without one (virtual machines, remote desktops, Xvfb) its fallback costs about
// a second before the first frame, while the engine's shared-memory path paints at once. So
// where the machine has no render node, the engine is told to leave the DMA-BUF renderer off,
// unless the user has chosen a renderer through the engine's own variables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::renderer {

// The engine's variables that choose its renderer; a user who set any of them (even empty)
// has chosen, and the choice is theirs.
inline constexpr const char* kUserChoices[] = {
    "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_FORCE_DMABUF_RENDERER", "WEBKIT_DMABUF_RENDERER_FORCE_SHM"};

// Whether one of the names in a listing of the DRM device directory is a render node
// ("renderD128"; "card0" is a display controller, "by-path" a folder of links).
bool has_render_node(const std::vector<std::string>& dri_entries);

// The variables to set before the engine starts (name, value): none when the machine has a
// render node or the user has chosen. `lookup` gives a variable of the process's environment.
std::vector<std::pair<std::string, std::string>> engine_variables(
    bool render_node, const std::function<std::optional<std::string>(std::string_view)>& lookup);

}  // namespace host::renderer
