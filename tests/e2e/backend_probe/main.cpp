// backend_probe: opens the windows named on its command line (--window <json>), then
// carries out the operations the e2e harness writes to its standard input, one JSON
// object a line ({"id": n, "op": ...}). Everything the application hears — window events,
// page loads, menu choices, navigation questions, page reports, operation answers — goes
// to standard output as JSON lines (see probe_output.hpp).
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

#include "backend_probe_pages.hpp"
#include "host/app.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/facilities.hpp"
#include "host/gtk_backend.hpp"
#include "probe_facility.hpp"
#include "probe_output.hpp"

using nlohmann::json;
using probe::emit;

namespace {

// Labels whose close requests the probe refuses; UI thread only.
std::set<std::string> refused_closes;

// The names written in the "kind" field of window event lines.
const char* kind_name(host::WindowEventKind kind) {
  switch (kind) {
    case host::WindowEventKind::resized:
      return "resized";
    case host::WindowEventKind::moved:
      return "moved";
    case host::WindowEventKind::close_requested:
      return "close_requested";
    case host::WindowEventKind::destroyed:
      return "destroyed";
    case host::WindowEventKind::focused:
      return "focused";
    case host::WindowEventKind::scale_factor_changed:
      return "scale_factor_changed";
    case host::WindowEventKind::drag_drop:
      return "drag_drop";
  }
  // Only reached for a value outside the listed enumerators.
  return "?";
}

// A solid, fully opaque RGBA square, four bytes a pixel: side 24 gives 576 pixels, or 2304 bytes.
host::Icon square_icon(uint32_t side, uint8_t r, uint8_t g, uint8_t b) {
  host::Icon icon{{}, side, side};
  for (uint32_t i = 0; i < side * side; ++i) icon.rgba.insert(icon.rgba.end(), {r, g, b, 255});
  return icon;
}

// Builds a window from one JSON description. A missing key falls back to the default written
// beside it: label "main", page "index.html", visible, focused, resizable, decorated. Since
// nlohmann's get throws when a value has the wrong type, such a value in the description leaves
// open_window with that exception, not with an error result.
host::Result<host::Window> open_window(host::App& app, const json& w) {
  auto b = app.window_builder(w.value("label", "main"), w.value("page", "index.html"));
  if (w.contains("title")) b.title(w["title"].get<std::string>());
  // The height is read only when a width is given: {"width": 800} gives 800 by 600, and a height
  // on its own is ignored.
  if (w.contains("width")) b.inner_size(w["width"].get<double>(), w.value("height", 600.0));
  b.resizable(w.value("resizable", true));
  b.visible(w.value("visible", true));
  b.focused(w.value("focused", true));
  b.decorations(w.value("decorations", true));
  b.transparent(w.value("transparent", false));
  b.always_on_top(w.value("always_on_top", false));
  b.skip_taskbar(w.value("skip_taskbar", false));
  if (w.value("centered", false)) b.center();
  if (!w.value("drag_drop", true)) b.disable_drag_drop_handler();
  b.menu_bar(w.value("menu_bar", true));
  if (w.contains("browser_args")) b.additional_browser_args(w["browser_args"].get<std::string>());
  if (w.contains("data_dir")) b.data_directory(w["data_dir"].get<std::string>());
  // Each string in "init_scripts" is added in order as another initialization script.
  for (const auto& s : w.value("init_scripts", json::array())) b.initialization_script(s.get<std::string>());
  return b.build();
}

json size_json(host::PhysicalSize s) {
  return {{"width", s.width}, {"height", s.height}};
}
json position_json(host::PhysicalPosition p) {
  return {{"x", p.x}, {"y", p.y}};
}

// Every answer has one shape: {"ok": true, "value": ...} or {"ok": false, "error": message}.
// to_json turns the successful value into JSON.
template <class T, class F>
json answer(const host::Result<T>& r, F to_json) {
  if (!r.ok()) return {{"ok", false}, {"error", r.error().message}};
  return {{"ok", true}, {"value", to_json(r.value())}};
}

// Calls with no result answer with a null value.
json answer(const host::Result<void>& r) {
  if (!r) return {{"ok", false}, {"error", r.error().message}};
  return {{"ok", true}, {"value", nullptr}};
}

// A window with no current monitor answers with a null value, not an error.
json monitor_json(const std::optional<host::Monitor>& m) {
  if (!m) return nullptr;
  return {{"name", m->name},
          {"position", position_json(m->position)},
          {"size", size_json(m->size)},
          {"work_position", position_json(m->work_position)},
          {"work_size", size_json(m->work_size)},
          {"scale_factor", m->scale_factor}};
}

// Runs one named window call. Missing arguments default to 0 or the empty string, so
// "set_inner_size" with no arguments asks for a 0 by 0 size.
json window_call(host::Window& w, const std::string& call, const json& args) {
  // For results that JSON can hold directly: strings, booleans, numbers.
  auto same = [](const auto& v) { return json(v); };
  if (call == "show") return answer(w.show());
  if (call == "hide") return answer(w.hide());
  if (call == "focus") return answer(w.set_focus());
  if (call == "destroy") return answer(w.destroy());
  if (call == "open_devtools") return answer(w.open_devtools());
  if (call == "set_title") return answer(w.set_title(args.value("title", "")));
  if (call == "eval") return answer(w.eval(args.value("script", "")));
  if (call == "set_inner_size")
    return answer(w.set_inner_size({args.value("width", 0.0), args.value("height", 0.0)}));
  if (call == "set_outer_position")
    return answer(w.set_outer_position({args.value("x", 0.0), args.value("y", 0.0)}));
  // Side 24 unless given, in a different colour from the default icon set in main, so the change
  // can be told apart.
  if (call == "set_icon") return answer(w.set_icon(square_icon(args.value("side", 24u), 200, 30, 30)));
  if (call == "title") return answer(w.title(), same);
  if (call == "is_visible") return answer(w.is_visible(), same);
  if (call == "is_focused") return answer(w.is_focused(), same);
  if (call == "inner_size") return answer(w.inner_size(), size_json);
  if (call == "scale_factor") return answer(w.scale_factor(), same);
  if (call == "outer_position") return answer(w.outer_position(), position_json);
  if (call == "current_monitor") return answer(w.current_monitor(), monitor_json);
  if (call == "url") return answer(w.url(), same);
  // Reports what the window was built with rather than asking the toolkit: browser arguments are
  // null when none were given.
  if (call == "spec") {
    const auto& s = w.spec();
    return {{"ok", true},
            {"value",
             {{"label", s.label},
              {"browser_args", s.additional_browser_args ? json(*s.additional_browser_args) : json()},
              {"drag_drop", s.drag_drop_handler}}}};
  }
  // Unknown call names answer as errors, so the harness always gets a reply.
  return {{"ok", false}, {"error", "unknown window call " + call}};
}

host::MessageDialog dialog_from(const json& op) {
  host::MessageDialog d;
  d.title = op.value("title", "Probe dialog");
  d.message = op.value("message", "");
  const std::string kind = op.value("kind", "info");
  // Any kind other than "warning" or "error", a missing kind included, becomes info.
  d.kind = kind == "warning" ? host::DialogKind::warning
           : kind == "error" ? host::DialogKind::error
                             : host::DialogKind::info;
  // Custom buttons only for an array of exactly two entries; anything else leaves ok_cancel at its
  // default.
  if (op.contains("buttons") && op["buttons"].is_array() && op["buttons"].size() == 2)
    d.ok_cancel = std::make_pair(op["buttons"][0].get<std::string>(), op["buttons"][1].get<std::string>());
  return d;
}

// Replaces the application menu. The "probe.*" ids come back through on_menu_event; "probe.check"
// starts unchecked and "probe.disabled" is disabled, so choices and check state can be tested.
host::Result<void> install_menu(host::App& app) {
  using host::MenuItem;
  using host::Predefined;
  // Two levels deep, for walks into a submenu whose last item opens another.
  const MenuItem zoom = MenuItem::submenu(
      "&Zoom", {MenuItem::item("probe.zoom_in", "Agrandir"),
                MenuItem::submenu("&Taille", {MenuItem::item("probe.zoom_out", "Réduire")})});
  host::Menu bar{{
      MenuItem::submenu("&Fichier",
                        {MenuItem::item("probe.new", "&Nouveau", true, "Ctrl+N"),
                         MenuItem::check("probe.check", "&Cocher", true, false, "Ctrl+Shift+C"),
                         MenuItem::separator(), MenuItem::predefined(Predefined::quit, "&Quitter")}),
      MenuItem::submenu("É&dition", {MenuItem::predefined(Predefined::undo, "Annuler"),
                                     MenuItem::predefined(Predefined::redo, "Rétablir"),
                                     MenuItem::separator(), MenuItem::predefined(Predefined::cut, "Couper"),
                                     MenuItem::predefined(Predefined::copy, "Copier"),
                                     MenuItem::predefined(Predefined::paste, "Coller"),
                                     MenuItem::predefined(Predefined::select_all, "Tout sélectionner")}),
      MenuItem::submenu("&Affichage", {MenuItem::item("probe.reload", "&Recharger", true, "Ctrl+R"),
                                       MenuItem::item("probe.inspect", "&Inspecter", true, "Ctrl+Shift+I"),
                                       MenuItem::item("probe.disabled", "Inactif", false, "Ctrl+D"),
                                       MenuItem::predefined(Predefined::fullscreen, "Plein écran"), zoom}),
  }};
  HOST_TRY(app.set_menu(std::move(bar)));
  return {};
}

// Carries out one operation on the UI thread; the answer goes out as {"event":"reply"}.
void run_op(host::App app, json op) {
  // An operation with no id is answered with a null id.
  const json id = op.value("id", json());
  // The lambda holds its own copy of the id, so it can still reply after run_op has returned, from
  // a dialog callback or a task thread.
  auto reply = [id](json body) {
    body["event"] = "reply";
    body["id"] = id;
    emit(body);
  };
  const std::string name = op.value("op", "");
  if (name == "open") {
    auto w = open_window(app, op.value("window", json::object()));
    reply(w ? json{{"ok", true}} : json{{"ok", false}, {"error", w.error().message}});
  } else if (name == "window") {
    auto w = app.get_window(op.value("label", ""));
    // reply returns void, so this both answers and ends the operation.
    if (!w) return reply({{"ok", false}, {"error", "no window " + op.value("label", "")}});
    reply(window_call(*w, op.value("call", ""), op.value("args", json::object())));
  } else if (name == "windows") {
    json labels = json::array();
    for (const auto& [label, w] : app.windows()) labels.push_back(label);
    reply({{"ok", true}, {"value", labels}});
  } else if (name == "refuse_close") {
    // "refuse" defaults to true; the window-event handler reads this set when a close is
    // requested.
    if (op.value("refuse", true))
      refused_closes.insert(op.value("label", ""));
    else
      refused_closes.erase(op.value("label", ""));
    reply({{"ok", true}});
  } else if (name == "dialog") {
    auto dialog = dialog_from(op);
    // "callback" is the default mode. Both modes put "ui_thread" in the answer, so the harness can
    // see which thread the answer came from.
    if (op.value("mode", "callback") == "blocking") {
      // From a task thread, the way the shell asks: the worker waits for the answer.
      app.spawn([app, dialog, reply] {
        auto answer = app.dialogs().show_blocking(dialog);
        reply(answer.ok() ? json{{"ok", true}, {"value", answer.value()}, {"ui_thread", app.is_ui_thread()}}
                          : json{{"ok", false}, {"error", answer.error().message}});
      });
    } else {
      app.dialogs().show(dialog, [reply, app](bool first) {
        reply({{"ok", true}, {"value", first}, {"ui_thread", app.is_ui_thread()}});
      });
    }
  } else if (name == "clipboard") {
    reply(answer(app.clipboard().write_text(op.value("text", ""))));
  } else if (name == "open_url") {
    reply(answer(app.opener().open_url(op.value("url", ""))));
  } else if (name == "menu") {
    reply(answer(install_menu(app)));
  } else if (name == "set_checked") {
    reply(answer(app.set_menu_item_checked("probe.check", op.value("checked", true))));
  } else if (name == "stall") {
    // The UI thread busy, as when a web view's draw waits for its page: events pile up meanwhile.
    emit({{"event", "stalling"}});
    // 1000 ms unless "ms" is given.
    std::this_thread::sleep_for(std::chrono::milliseconds(op.value("ms", 1000)));
    reply({{"ok", true}});
  } else if (name == "restart") {
    // The reply is emitted before restart and exit are called, so the harness has its answer
    // before the process goes.
    reply({{"ok", true}});
    app.restart();
  } else if (name == "exit") {
    reply({{"ok", true}});
    app.exit(op.value("code", 0));
  } else {
    reply({{"ok", false}, {"error", "unknown op " + name}});
  }
}

// Handles the four probe page commands and returns false for every other command.
bool handle_page_command(host::Invoke& call) {
  const std::string& cmd = call.command();
  if (cmd == "probe.report") {
    emit({{"event", "report"}, {"label", call.window().label()}, {"data", call.args()}});
    // The report line is emitted before the page's call is resolved.
    call.resolve(true);
    return true;
  }
  if (cmd == "probe.echo") {
    call.resolve({{"echo", call.args()}, {"ui_thread", call.app().is_ui_thread()}});
    return true;
  }
  if (cmd == "probe.async") {
    // Answered later, from a task thread.
    host::Invoke later = call;
    // The captured copy of the call lets it be answered after this handler has returned; the 100
    // ms sleep makes the answer truly later.
    call.app().spawn([later] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      later.resolve({{"echo", later.args()}, {"ui_thread", later.app().is_ui_thread()}});
    });
    return true;
  }
  if (cmd == "probe.fail") {
    call.reject("probe.fail refused on purpose");
    return true;
  }
  return false;
}

// Lets pages in every window ("*") call the probe's command and the three dialog commands.
host::Capability probe_capability() {
  host::Capability c;
  host::CommandGrant everywhere;
  everywhere.windows = {"*"};
  c.allowed[probe::kAllowedCommand] = {everywhere};
  for (const char* cmd : {"host:dialog.message", "host:dialog.ask", "host:dialog.confirm"})
    c.allowed[cmd] = {everywhere};
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  host::Context context;
  context.config.product_name = "Backend probe";
  context.config.identifier = "org.example.backendprobe";
  context.config.version = "1.0.0";
  context.default_icon = square_icon(32, 40, 120, 200);
  context.assets = std::make_shared<host::EmbeddedAssetSet>(backend_probe_pages_data());
  context.capability = probe_capability();

  std::vector<json> windows;
  bool single_instance = false;
  int load_delay_ms = 0;  // a slow toolkit start, for what arrives before set-up
  // Unknown arguments are skipped, and so is a flag that lacks its value; atoi turns a non-number
  // into 0, which means no delay.
  for (int i = 1; i < argc; ++i) {
    // Parsing without exceptions: malformed JSON is stored as a discarded value rather than
    // stopping the program.
    if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc)
      windows.push_back(json::parse(argv[++i], nullptr, false));
    else if (std::strcmp(argv[i], "--single-instance") == 0)
      single_instance = true;
    else if (std::strcmp(argv[i], "--load-delay-ms") == 0 && i + 1 < argc)
      load_delay_ms = std::atoi(argv[++i]);
  }

  host::Builder builder;
  if (single_instance) {
    // A second start hands over to the first, which brings its first window forward.
    builder.plugin(
        host::single_instance_facility([](host::App& app, std::vector<std::string> args, std::string cwd) {
          emit({{"event", "second_instance"}, {"args", args}, {"cwd", cwd}});
          auto all = app.windows();
          // Only the first window app.windows() lists is focused, and only when one is open.
          if (!all.empty()) host::ignore_failure(all.begin()->second.set_focus());
        }));
  }
  builder.plugin(probe::make_probe_facility())
      .plugin(host::dialog_facility())
      .plugin(host::clipboard_facility())
      .plugin(host::opener_facility())
      .invoke_handler(handle_page_command)
      .on_menu_event([](host::App& app, const std::string& id) {
        json line{{"event", "menu"}, {"id", id}};
        // "checked" is added only when the item's check state can be read.
        if (auto checked = app.menu_item_checked(id); checked.ok()) line["checked"] = checked.value();
        emit(line);
      })
      .on_page_load([](host::Window& w, const host::PageLoadEvent& e) {
        emit({{"event", "load"},
              {"label", w.label()},
              {"kind", e.kind == host::PageLoadEvent::Kind::started ? "started" : "finished"},
              {"url", e.url}});
      })
      .on_window_event([](host::Window& w, const host::WindowEvent& e) {
        // Each kind adds its own field; destroyed and drag_drop lines carry only label and kind.
        json line{{"event", "window"}, {"label", w.label()}, {"kind", kind_name(e.kind)}};
        switch (e.kind) {
          case host::WindowEventKind::resized:
            line["size"] = size_json(e.size);
            break;
          case host::WindowEventKind::moved:
            line["position"] = position_json(e.position);
            break;
          case host::WindowEventKind::focused:
            line["focused"] = e.focused;
            break;
          case host::WindowEventKind::scale_factor_changed:
            line["scale_factor"] = e.scale_factor;
            break;
          case host::WindowEventKind::close_requested:
            // prevent_close is called only for labels put in the set by "refuse_close", and the
            // line then says "refused".
            if (refused_closes.count(w.label())) {
              e.prevent_close();
              line["refused"] = true;
            }
            break;
          default:
            break;
        }
        emit(line);
      })
      .setup([windows](host::App& app) -> host::Result<void> {
        emit({{"event", "setup"}});
        for (const auto& w : windows) {
          auto made = open_window(app, w);
          // The first window that cannot be built ends setup with its error; later windows are not
          // opened.
          if (!made) return made.error();
        }
        // Operations arrive on standard input and are carried out on the UI thread.
        std::thread([app] {
          std::string line;
          while (std::getline(std::cin, line)) {
            json op = json::parse(line, nullptr, false);
            if (op.is_discarded()) continue;
            app.post([app, op] { run_op(app, op); });
          }
        }).detach();
        // "ready" comes after the start-up windows exist and the reader is running; the pid lets
        // the harness find the process.
        emit({{"event", "ready"}, {"pid", ::getpid()}});
        return {};
      });

  auto app = builder.build(std::move(context), host::gtk::make_backend());
  if (!app) {
    emit({{"event", "error"}, {"message", app.error().message}});
    // Exit code 2 means the application could not be built; the error line comes first.
    return 2;
  }
  // The delay falls between building the application and running it.
  if (load_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(load_delay_ms));
  const int code = host::run(app.value());
  // The exit line repeats the code that main then returns.
  emit({{"event", "exit"}, {"code", code}});
  return code;
}
