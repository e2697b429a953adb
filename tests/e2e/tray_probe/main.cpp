// A small program on the host API with a tray icon and a tray menu, for the end-to-end
// tests. It prints what reaches it as JSON lines on stdout and reads commands on stdin:
//   check <id> <0|1>    sets a check item's mark
//   text <id> <text>    sets an item's text
//   tooltip <text>      replaces the tooltip
//   icon                replaces the image (its first pixel becomes 55 66 77 88)
//   menu                replaces the menu by one item "Nouveau menu" (id tray-new)
//   quit                ends the program
// Options: --bad-icon (an image whose size does not match its pixels),
//          --menu-on-left-click (the item asks hosts to open the menu on a left click),
//          --second-tray (then makes a second icon and prints whether it was made).
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/gtk_backend.hpp"
#include "probe_io.hpp"

namespace {

using probe_io::print;

const char* name_of(host::TrayEventKind kind) {
  switch (kind) {
    case host::TrayEventKind::click:
      return "click";
    case host::TrayEventKind::double_click:
      return "double_click";
    case host::TrayEventKind::enter:
      return "enter";
    case host::TrayEventKind::move:
      return "move";
    case host::TrayEventKind::leave:
      return "leave";
  }
  return "?";
}

const char* name_of(host::MouseButton button) {
  switch (button) {
    case host::MouseButton::left:
      return "left";
    case host::MouseButton::right:
      return "right";
    case host::MouseButton::middle:
      return "middle";
  }
  return "?";
}

// A 32 × 32 image whose first pixels tell the byte order apart.
host::Icon probe_icon(bool bad) {
  host::Icon icon;
  icon.width = 32;
  icon.height = 32;
  icon.rgba.assign(32 * 32 * 4, 0);
  const uint8_t first[] = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xff};
  std::copy(std::begin(first), std::end(first), icon.rgba.begin());
  if (bad) icon.rgba.resize(icon.rgba.size() - 3);
  return icon;
}

// The marks of the tray's check items, as the program reads them.
nlohmann::json marks(const host::App& app) {
  nlohmann::json out = nlohmann::json::object();
  for (const char* id : {"tray-text", "tray-voice"}) out[id] = app.menu_item_checked(id).value_or(false);
  return out;
}

struct Options {
  bool bad_icon = false;
  bool menu_on_left_click = false;
  bool second_tray = false;
};

host::TrayIcon the_tray;

host::Result<void> build_tray(host::App& app, const Options& options) {
  using host::MenuItem;
  const host::Shortcut text{host::modifiers::alt, "Space"};
  const host::Shortcut voice{host::modifiers::control | host::modifiers::shift, "Space"};
  host::Menu menu{{
      MenuItem::item("tray-call-text", "Discussion texte", true, text.to_string()),
      MenuItem::item("tray-call-voice", "Discussion vocale", true, voice.to_string()),
      MenuItem::separator(),
      MenuItem::submenu("Action du clic", {MenuItem::check("tray-text", "Texte", true, true),
                                           MenuItem::check("tray-voice", "Vocal", true, false)}),
      MenuItem::item("tray-disabled", "Indisponible", false),
      MenuItem::item("tray-underscore", "mon_instance"),
      MenuItem::item("tray-quit", "Quitter Talvo"),
  }};

  host::TraySpec spec;
  spec.icon = probe_icon(options.bad_icon);
  spec.tooltip = "Sonde Talvo";
  spec.menu = std::move(menu);
  spec.menu_on_left_click = options.menu_on_left_click;
  spec.on_event = [](host::App&, const host::TrayEvent& e) {
    print({{"event", "tray"},
           {"kind", name_of(e.kind)},
           {"button", name_of(e.button)},
           {"state", e.state == host::ButtonState::up ? "up" : "down"}});
  };
  host::TraySpec again = spec;
  auto tray = app.create_tray(std::move(spec));
  if (!tray) return tray.error();
  the_tray = tray.value();
  if (options.second_tray) {
    auto second = app.create_tray(std::move(again));
    print({{"event", "second-tray"},
           {"ok", second.ok()},
           {"error", second.ok() ? "" : second.error().message}});
  }
  return {};
}

void run_command(host::App& app, const std::string& line) {
  char id[128] = {};
  int mark = 0;
  if (line == "quit") {
    app.exit(0);
  } else if (line.starts_with("text ") && std::sscanf(line.c_str(), "text %127s", id) == 1) {
    const std::string text = line.substr(line.find(' ', 5) + 1);
    const bool ok = app.set_menu_item_text(id, text).ok();
    print({{"event", "text"}, {"id", id}, {"ok", ok}});
  } else if (line.starts_with("tooltip ")) {
    print({{"event", "tooltip"}, {"ok", the_tray.set_tooltip(line.substr(8)).ok()}});
  } else if (line == "icon") {
    host::Icon icon = probe_icon(false);
    const uint8_t first[] = {0x55, 0x66, 0x77, 0x88};
    std::copy(std::begin(first), std::end(first), icon.rgba.begin());
    print({{"event", "icon"}, {"ok", the_tray.set_icon(std::move(icon)).ok()}});
  } else if (line == "menu") {
    host::Menu menu{{host::MenuItem::item("tray-new", "Nouveau menu")}};
    print({{"event", "menu-set"}, {"ok", the_tray.set_menu(std::move(menu)).ok()}});
  } else if (std::sscanf(line.c_str(), "check %127s %d", id, &mark) == 2) {
    const bool ok = app.set_menu_item_checked(id, mark != 0).ok();
    print({{"event", "checked"}, {"id", id}, {"ok", ok}});
  } else {
    print({{"event", "unknown-command"}, {"line", line}});
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--bad-icon") options.bad_icon = true;
    if (a == "--menu-on-left-click") options.menu_on_left_click = true;
    if (a == "--second-tray") options.second_tray = true;
  }

  host::Context context;
  context.config.product_name = "Sonde";
  context.config.identifier = "com.kelmora.talvo.e2e.tray";
  context.config.version = "1.0.0";

  host::Builder builder;
  builder.on_menu_event([](host::App& app, const std::string& id) {
    // The marks as the shell sees them: the core has already flipped a clicked check item.
    print({{"event", "menu"}, {"id", id}, {"checks", marks(app)}});
  });
  builder.setup([options](host::App& app) -> host::Result<void> {
    if (auto ok = build_tray(app, options); !ok) {
      print({{"event", "tray-error"}, {"message", ok.error().message}});
      return ok;
    }
    probe_io::serve_commands(app, run_command);
    print({{"event", "ready"}});
    return {};
  });
  return probe_io::build_and_run(builder, std::move(context));
}
