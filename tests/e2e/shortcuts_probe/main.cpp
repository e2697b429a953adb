// A small program on the host API with the global-shortcut facility, for the end-to-end
// tests. It starts with no shortcut registered, prints what reaches it as JSON lines on
// stdout and reads commands on stdin:
//   register <shortcut>     e.g. "register alt+Space", "register shift+control+Space"
//   unregister <shortcut>
//   quit
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "host/gtk_backend.hpp"
#include "probe_io.hpp"

namespace {

using probe_io::print;

// The text form back into a shortcut: modifier words, then the key.
host::Shortcut parse(const std::string& text) {
  host::Shortcut s;
  size_t start = 0;
  for (size_t plus; (plus = text.find('+', start)) != std::string::npos; start = plus + 1) {
    const std::string word = text.substr(start, plus - start);
    if (word == "shift") s.mods |= host::modifiers::shift;
    if (word == "control") s.mods |= host::modifiers::control;
    if (word == "alt") s.mods |= host::modifiers::alt;
    if (word == "super") s.mods |= host::modifiers::super;
  }
  s.key = text.substr(start);
  return s;
}

void run_command(host::App& app, const std::string& line) {
  const size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  if (verb == "quit") {
    app.exit(0);
    return;
  }
  if (space == std::string::npos || (verb != "register" && verb != "unregister")) {
    print({{"event", "unknown-command"}, {"line", line}});
    return;
  }
  const host::Shortcut shortcut = parse(line.substr(space + 1));
  auto shortcuts = app.global_shortcuts();
  auto done =
      verb == "register" ? shortcuts.register_shortcut(shortcut) : shortcuts.unregister_shortcut(shortcut);
  print({{"event", verb},
         {"shortcut", shortcut.to_string()},
         {"ok", done.ok()},
         {"error", done.ok() ? "" : done.error().message}});
}

}  // namespace

int main() {
  host::Context context;
  context.config.product_name = "Sonde";
  context.config.identifier = "com.kelmora.talvo.e2e.shortcuts";
  context.config.version = "1.0.0";

  host::Builder builder;
  builder.plugin(host::global_shortcut_facility(
      [](host::App&, const host::Shortcut& shortcut, host::ShortcutState state) {
        print({{"event", "shortcut"},
               {"shortcut", shortcut.to_string()},
               {"state", state == host::ShortcutState::pressed ? "pressed" : "released"}});
      }));
  builder.setup([](host::App& app) -> host::Result<void> {
    probe_io::serve_commands(app, run_command);
    print({{"event", "ready"}});
    return {};
  });
  return probe_io::build_and_run(builder, std::move(context));
}
