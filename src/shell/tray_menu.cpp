#include "tray_menu.hpp"

#include <cstdio>
#include <memory>

#include "call_window.hpp"
#include "hooks.hpp"
#include "state.hpp"
#include "state_files.hpp"

namespace talvo {

host::Menu build_tray_menu(bool voice) {
  using host::MenuItem;
  // The accelerators only show the global shortcuts beside the items; those keys act
  // through the shortcuts themselves.
  return host::Menu{{
      MenuItem::item("tray-call-text", "Discussion texte", true, kCallTextShortcut.to_string()),
      MenuItem::item("tray-call-voice", "Discussion vocale", true, kCallVoiceShortcut.to_string()),
      MenuItem::separator(),
      MenuItem::submenu("Action du clic", {MenuItem::check("tray-text", "Texte", true, !voice),
                                           MenuItem::check("tray-voice", "Vocal", true, voice)}),
      MenuItem::separator(),
      MenuItem::item("tray-show", "Afficher Talvo"),
      MenuItem::separator(),
      MenuItem::item("tray-quit", "Quitter Talvo"),
  }};
}

host::Result<void> setup_tray(host::App& app, std::span<const uint8_t> png) {
  const bool voice = voice_mode_from_file(read_state_file(call_mode_file_path(app)));
  host::TraySpec spec;
  spec.menu = build_tray_menu(voice);
  app.manage(std::make_shared<TrayState>(voice));
  spec.icon = HOST_TRY(host::decode_png(png));
  spec.tooltip = "Talvo";
  spec.menu_on_left_click = false;
  spec.on_event = on_tray_icon_click;
  auto tray = app.create_tray(std::move(spec));
  // Only the icon needs the notification area: without one (no session bus, or a silent
  // one), the windows, the call window and its shortcuts still serve.
  if (!tray && tray.error().kind == host::ErrorKind::unavailable) {
    std::fprintf(stderr, "%s; running without a tray icon\n", tray.error().message.c_str());
    return {};
  }
  if (!tray) return std::move(tray).error();
  return {};
}

}  // namespace talvo
