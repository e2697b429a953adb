/*
 * Runs table-driven cases through the renderer choice: has_render_node looks at the entries of a
 * device listing, and engine_variables turns that answer plus a lookup of the process environment
 * into the variables to add for the web engine.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/detail/renderer_choice.hpp"

namespace {

using host::renderer::engine_variables;
using host::renderer::has_render_node;

// An entry counts as a render node only when it has something after the renderD prefix. Card
// entries and by-path never count, and an empty listing gives false.
TEST(RendererChoice, RenderNodeInTheDeviceListing) {
  struct Case {
    std::vector<std::string> entries;
    bool render_node;
  } cases[] = {
      {{}, false},
      {{"card0"}, false},
      {{"by-path", "card0", "card1"}, false},
      {{"renderD"}, false},  // the prefix alone names no node
      {{"card0", "renderD128"}, true},
      {{"by-path", "renderD129"}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(has_render_node(c.entries), c.render_node) << testing::PrintToString(c.entries);
}

// The shared-memory variable is added only when there is no render node and none of the three
// renderer variables is set. Unrelated variables such as DISPLAY change nothing.
TEST(RendererChoice, SharedMemoryOnlyWithoutRenderNodeAndUserChoice) {
  using Env = std::map<std::string, std::string>;
  using Variables = std::vector<std::pair<std::string, std::string>>;
  const Variables shared_memory = {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
  struct Case {
    bool render_node;
    Env env;
    Variables want;
  } cases[] = {
      {false, {}, shared_memory},
      {false, {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"DISPLAY", ":0"}}, shared_memory},
      {true, {}, {}},
      // The user's own choice stands, whatever it is, even an empty value.
      {false, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {}},
      {false, {{"WEBKIT_DISABLE_DMABUF_RENDERER", ""}}, {}},
      {false, {{"WEBKIT_FORCE_DMABUF_RENDERER", "1"}}, {}},
      {false, {{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1"}}, {}},
      {true, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, {}},
  };
  for (const auto& c : cases) {
    // The lookup returns nullopt for an absent variable and the value otherwise. Absent and empty
    // must stay apart, because an empty value still counts as the user's choice.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      const auto found = c.env.find(std::string(name));
      if (found == c.env.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(engine_variables(c.render_node, lookup), c.want)
        << "render node " << c.render_node << ", " << testing::PrintToString(c.env);
  }
}

}  // namespace
