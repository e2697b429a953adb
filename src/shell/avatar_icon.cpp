// set_avatar_icon: the calling window's icon shows the assistant's face.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "embedded_icons.hpp"
#include "page_commands.hpp"

namespace talvo {
namespace {

// Pairs a face name the page may send with the function that returns that face's embedded PNG
// bytes.
struct Face {
  std::string_view name;
  std::span<const std::uint8_t> (*png)();
};

constexpr std::array kFaces{
    Face{"avatar-01", embedded_icons::face_01}, Face{"avatar-02", embedded_icons::face_02},
    Face{"avatar-03", embedded_icons::face_03}, Face{"avatar-04", embedded_icons::face_04},
    Face{"avatar-05", embedded_icons::face_05}, Face{"avatar-06", embedded_icons::face_06},
    Face{"avatar-07", embedded_icons::face_07},
};

}  // namespace

void set_avatar_icon(host::Invoke& call, const host::App& /*app*/, const SetAvatarIconArgs& args) {
  for (const auto& face : kFaces) {
    // Matching is exact, for example "avatar-03". An unknown name matches no face, and the window
    // icon is left as it was.
    if (face.name != args.face) continue;
    // A PNG that fails to decode also leaves the icon unchanged. Either way, the loop stops at the
    // first matching name.
    if (auto icon = host::decode_png(face.png()); icon.ok()) {
      host::Window window = call.window();
      host::ignore_failure(window.set_icon(icon.value()));
    }
    break;
  }
  // Resolves with null in every case, so the page cannot tell whether the icon changed.
  call.resolve(nullptr);
}

}  // namespace talvo
