// The framework's page API on the headless backend: every allowed command answers from
// every shell window with the shape docs/page-api.md gives, is refused outside the
// capability, and does what it says.
#include <gtest/gtest.h>

#include "embedded_icons.hpp"
#include "host/embedded_asset_set.hpp"
#include "shell_fixture.hpp"
#include "talvo_test_fixture_assets.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using nlohmann::json;
using testing::Shell;

// The kinds of answer value a command may give; each table row names one, and has_shape checks
// that the value has this structure, not what its values are.
enum class Shape {
  string,
  boolean,
  null,
  number,
  size,
  position,
  monitor,
  // A non-empty array of monitor objects: an empty list fails, unlike labels.
  monitors,
  labels,
  views,
  rid,
  // An array of whole numbers, each from 0 to 255.
  bytes,
  // An array of objects each with an integer rid and string kind and text fields.
  menu_items
};

// Checks only the type and nesting of an answer, never its numbers: a size of {"width": 0,
// "height": 0} passes, while {"width": 2.5, ...} fails because width and height must be integers.
// Extra keys are ignored.
bool has_shape(const json& v, Shape shape) {
  // Coordinates may be any number, so a fractional point such as {"x": 12.5, "y": 40} passes.
  auto point = [](const json& p) { return p.is_object() && p["x"].is_number() && p["y"].is_number(); };
  // Unlike a point, a size must hold integers in both fields.
  auto size = [](const json& s) {
    return s.is_object() && s["width"].is_number_integer() && s["height"].is_number_integer();
  };
  // A monitor nests a point and a size twice, once for its whole area and once under work_area,
  // and carries a numeric scale_factor and a string name.
  auto monitor = [&](const json& m) {
    return m.is_object() && m["name"].is_string() && point(m["position"]) && size(m["size"]) &&
           point(m["work_area"]["position"]) && size(m["work_area"]["size"]) && m["scale_factor"].is_number();
  };
  switch (shape) {
    case Shape::string:
      return v.is_string();
    case Shape::boolean:
      return v.is_boolean();
    case Shape::null:
      return v.is_null();
    case Shape::number:
      return v.is_number();
    case Shape::size:
      return size(v);
    case Shape::position:
      return point(v);
    case Shape::monitor:
      return monitor(v);
    case Shape::monitors:
      // std::all_of is true on an empty range, so the explicit empty() check is what makes an
      // empty monitor list fail.
      return v.is_array() && !v.empty() && std::all_of(v.begin(), v.end(), monitor);
    case Shape::labels:
      // No emptiness check here: an empty list of window labels passes.
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& l) { return l.is_string(); });
    case Shape::views:
      // Each view needs both its own label and the label of the window holding it, both as
      // strings.
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& w) {
               return w["label"].is_string() && w["window_label"].is_string();
             });
    case Shape::menu_items:
      // Every item, separators included, must carry a string text for this check to pass.
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& i) {
               return i["rid"].is_number_integer() && i["kind"].is_string() && i["text"].is_string();
             });
    case Shape::rid:
      // Only the rid field is checked, so an answer such as a tray's, which also carries an id,
      // still passes.
      return v.is_object() && v["rid"].is_number_integer();
    case Shape::bytes:
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& b) {
               // The bounds are inclusive of 0 and exclusive of 256: a value of 255 passes and 256
               // fails.
               return b.is_number_integer() && b.get<int>() >= 0 && b.get<int>() < 256;
             });
  }
  // Reached only for a value outside the enumerators, since every named shape returns inside the
  // switch.
  return false;
}

// The embedded application icon as a JSON array of numbers from 0 to 255, the form
// host:image.from_bytes expects for its bytes argument.
json png_bytes() {
  auto png = embedded_icons::app_icon();
  return json(std::vector<uint8_t>(png.begin(), png.end()));
}

// One row of the command table: a command, the arguments it is called with, and the shape its
// successful answer must have.
struct Case {
  const char* command;
  json args;  // "$rid" stands for an image the window made just before
  Shape shape;
};

// Every allowed command, in an order where each can run (a listener is removed after it
// was added, an image released after it was read); "$rid" is the last resource made,
// "$item" the last menu item.
std::vector<Case> all_cases() {
  // One pixel of four RGBA bytes for a 1 × 1 image, meeting the rule that the byte count equals
  // width × height × 4.
  const json pixel = {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}};
  // Order matters: a row that says "$rid" takes whatever resource the most recent rid-shaped
  // answer made, so moving a row can hand a command an image where it needs a menu, or the
  // reverse.
  return {
      {"host:app.name", {}, Shape::string},
      {"host:app.version", {}, Shape::string},
      {"host:app.identifier", {}, Shape::string},
      {"host:app.bundle_type", {}, Shape::string},
      {"host:app.framework_version", {}, Shape::string},
      {"host:app.supports_multiple_windows", {}, Shape::boolean},
      {"host:app.register_listener", {{"event", "back"}, {"handler", 1}}, Shape::null},
      {"host:app.remove_listener", {{"event", "back"}, {"handler", 1}}, Shape::null},
      {"host:event.listen", {{"event", "ping"}, {"handler", 7}}, Shape::number},
      {"host:event.emit", {{"event", "ping"}, {"payload", {{"n", 1}}}}, Shape::null},
      {"host:event.emit_to", {{"target", "main"}, {"event", "ping"}, {"payload", nullptr}}, Shape::null},
      {"host:event.unlisten", {{"event", "ping"}, {"handler", 7}}, Shape::null},
      {"host:image.new", pixel, Shape::rid},
      {"host:image.from_path", {{"path", "logos/a.png"}}, Shape::rid},
      {"host:image.from_bytes", {{"bytes", png_bytes()}}, Shape::rid},
      {"host:image.size", {{"rid", "$rid"}}, Shape::size},
      {"host:image.rgba", {{"rid", "$rid"}}, Shape::bytes},
      {"host:resources.close", {{"rid", "$rid"}}, Shape::null},
      {"host:menu.item_new", {{"kind", "check"}, {"id", "c"}, {"text", "&Coche"}}, Shape::rid},
      {"host:menu.set_text", {{"rid", "$rid"}, {"text", "Case"}}, Shape::null},
      {"host:menu.text", {{"rid", "$rid"}}, Shape::string},
      {"host:menu.set_enabled", {{"rid", "$rid"}, {"enabled", false}}, Shape::null},
      {"host:menu.is_enabled", {{"rid", "$rid"}}, Shape::boolean},
      {"host:menu.set_checked", {{"rid", "$rid"}, {"checked", true}}, Shape::null},
      {"host:menu.is_checked", {{"rid", "$rid"}}, Shape::boolean},
      {"host:menu.set_accelerator", {{"rid", "$rid"}, {"accelerator", "Ctrl+K"}}, Shape::null},
      {"host:image.new", pixel, Shape::rid},
      {"host:menu.set_icon", {{"rid", "$item"}, {"icon", "$rid"}}, Shape::null},
      {"host:menu.icon", {{"rid", "$item"}}, Shape::rid},
      {"host:menu.item_new", {{"kind", "submenu"}, {"text", "&Page"}, {"items", {"$item"}}}, Shape::rid},
      {"host:menu.new", {{"items", {"$rid"}}}, Shape::rid},
      {"host:menu.item_new", {{"kind", "separator"}}, Shape::rid},
      {"host:menu.new", {}, Shape::rid},
      {"host:menu.append", {{"rid", "$rid"}, {"items", {"$item"}}}, Shape::null},
      {"host:menu.prepend", {{"rid", "$rid"}, {"items", json::array()}}, Shape::null},
      {"host:menu.insert", {{"rid", "$rid"}, {"items", json::array()}, {"position", 1}}, Shape::null},
      {"host:menu.items", {{"rid", "$rid"}}, Shape::menu_items},
      {"host:menu.get", {{"rid", "$rid"}, {"id", "none"}}, Shape::null},
      {"host:menu.remove", {{"rid", "$rid"}, {"item", "$item"}}, Shape::null},
      {"host:menu.append", {{"rid", "$rid"}, {"items", {"$item"}}}, Shape::null},
      {"host:menu.remove_at", {{"rid", "$rid"}, {"position", 0}}, Shape::null},
      {"host:menu.set_as_app_menu", {{"rid", "$rid"}}, Shape::null},
      {"host:menu.set_as_window_menu", {{"rid", "$rid"}}, Shape::null},
      {"host:menu.window_menu", {}, Shape::rid},
      {"host:menu.popup", {{"rid", "$rid"}, {"at", {{"x", 10}, {"y", 20}}}}, Shape::null},
      {"host:tray.new", {{"id", "t"}, {"menu", "$rid"}, {"tooltip", "Talvo"}}, Shape::rid},
      {"host:tray.set_tooltip", {{"rid", "$rid"}, {"tooltip", "Autre"}}, Shape::null},
      {"host:tray.set_title", {{"rid", "$rid"}, {"title", "Titre"}}, Shape::null},
      {"host:tray.set_icon", {{"rid", "$rid"}, {"icon", nullptr}}, Shape::null},
      {"host:tray.set_menu", {{"rid", "$rid"}, {"menu", nullptr}}, Shape::null},
      {"host:tray.set_show_menu_on_left_click", {{"rid", "$rid"}, {"show", false}}, Shape::null},
      {"host:tray.set_visible", {{"rid", "$rid"}, {"visible", false}}, Shape::null},
      {"host:tray.get_by_id", {{"id", "t"}}, Shape::rid},
      {"host:tray.remove_by_id", {{"id", "t"}}, Shape::null},
      {"host:path.resolve_directory", {{"directory", "app_config"}}, Shape::string},
      {"host:path.resolve", {{"paths", {"a", "b"}}}, Shape::string},
      {"host:path.normalize", {{"path", "a/../b"}}, Shape::string},
      {"host:path.join", {{"paths", {"a", "b"}}}, Shape::string},
      {"host:path.dirname", {{"path", "/a/b"}}, Shape::string},
      {"host:path.extname", {{"path", "a.png"}}, Shape::string},
      {"host:path.basename", {{"path", "/a/b.png"}, {"ext", ".png"}}, Shape::string},
      {"host:path.is_absolute", {{"path", "/a"}}, Shape::boolean},
      {"host:webview.all", {}, Shape::views},
      {"host:webview.position", {}, Shape::position},
      {"host:webview.size", {}, Shape::size},
      {"host:webview.internal_toggle_devtools", {}, Shape::null},
      {"host:window.all", {}, Shape::labels},
      {"host:window.title", {}, Shape::string},
      {"host:window.theme", {}, Shape::string},
      {"host:window.inner_position", {}, Shape::position},
      {"host:window.outer_position", {}, Shape::position},
      {"host:window.inner_size", {}, Shape::size},
      {"host:window.outer_size", {}, Shape::size},
      {"host:window.scale_factor", {}, Shape::number},
      {"host:window.is_focused", {}, Shape::boolean},
      {"host:window.is_visible", {}, Shape::boolean},
      {"host:window.is_maximized", {}, Shape::boolean},
      {"host:window.is_minimized", {}, Shape::boolean},
      {"host:window.is_fullscreen", {}, Shape::boolean},
      {"host:window.is_decorated", {}, Shape::boolean},
      {"host:window.is_resizable", {}, Shape::boolean},
      {"host:window.is_maximizable", {}, Shape::boolean},
      {"host:window.is_minimizable", {}, Shape::boolean},
      {"host:window.is_closable", {}, Shape::boolean},
      {"host:window.is_enabled", {}, Shape::boolean},
      {"host:window.is_always_on_top", {}, Shape::boolean},
      {"host:window.is_skip_taskbar", {}, Shape::boolean},
      {"host:window.is_transparent", {}, Shape::boolean},
      {"host:window.current_monitor", {}, Shape::monitor},
      {"host:window.primary_monitor", {}, Shape::monitor},
      {"host:window.available_monitors", {}, Shape::monitors},
      {"host:window.monitor_from_point", {{"x", 10}, {"y", 10}}, Shape::monitor},
      {"host:window.cursor_position", {}, Shape::position},
      {"host:window.start_dragging", {}, Shape::null},
      {"host:window.internal_toggle_maximize", {}, Shape::null},
      {"host:opener.open_url", {{"url", "https://example.com/"}}, Shape::null},
  };
}

// Replaces the "$rid" and "$item" placeholders with the resources made earlier, both in top-level
// values and one level down inside arrays such as a menu's items. args is taken by value, so the
// shared table keeps its placeholders for the next window.
json with_rid(json args, const json& rid, const json& item) {
  for (auto& [key, value] : args.items()) {
    // A json compared with a string literal is equal only when it holds exactly that string, so
    // numbers, nulls and objects are left alone.
    if (value == "$rid") value = rid;
    if (value == "$item") value = item;
    // Only direct array elements are rewritten; a placeholder nested any deeper would pass through
    // unchanged.
    if (value.is_array())
      for (auto& v : value) {
        if (v == "$rid") v = rid;
        if (v == "$item") v = item;
      }
  }
  return args;
}

// Fixture with four windows: main, cloud-3, a hidden call window, and stray. The first three are
// expected to answer every table command; stray is expected to be refused every command.
class PageApi : public ::testing::Test {
 protected:
  // A front with a 1 × 1 PNG at logos/a.png.
  PageApi()
      : shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}}, {}, [](host::Context& context) {
          // Replaces the context's assets with the test set, which holds logos/a.png and an
          // index.html that host:image.from_path reads and rejects as not a PNG.
          context.assets = std::make_shared<host::EmbeddedAssetSet>(talvo_test_fixture_assets_data());
        }) {
    // Opens the cloud window for entry 3 of the clouds file; the tests address it as "cloud-3".
    open_cloud_window(shell.app(), 3);
    // The call window is built hidden and without a menu bar; ignore_failure discards the build
    // result, so a failed build shows up only when a test calls that window.
    host::ignore_failure(shell.app().window_builder("call", "index.html#call").visible(false).build());
    host::ignore_failure(shell.app().window_builder("stray", "index.html").build());
    // Pumps once so the windows built above exist before any test calls into them.
    shell.pump();
  }
  // Sends a command as if the page in the labelled window had called it; the answer carries done,
  // ok and value.
  host::headless::Answer call(const std::string& label, const std::string& command,
                              json args = json::object()) {
    return shell.backend().call(label, command, std::move(args));
  }
  Shell shell;
};

// Runs the whole table, in order, from each allowed window, then expects stray and a foreign
// origin to be refused each command.
TEST_F(PageApi, EveryAllowedCommandAnswersFromEveryShellWindowAndNowhereElse) {
  const auto cases = all_cases();
  // rid and item start as null for each window, because resources belong to the window that made
  // them and one made in main cannot be used from cloud-3.
  for (const char* label : {"main", "cloud-3", "call"}) {
    json rid, item;
    for (const auto& c : cases) {
      // For example, after host:menu.item_new answers {"rid": 5}, both rid and item hold 5; the
      // host:image.new row that follows moves rid to the new image while item stays 5, so
      // host:menu.set_icon gets the menu item in rid and the image in icon.
      auto answer = call(label, c.command, with_rid(c.args, rid, item));
      // An answer still pending means the command did not finish within the call, and stops the
      // test at the first such row.
      ASSERT_TRUE(answer.done) << label << " " << c.command;
      // The call window is made without a bar: allowed there, a bar of its own meets the
      // window's refusal, and it has none to tell.
      if (std::string(label) == "call" && std::string(c.command) == "host:menu.set_as_window_menu") {
        // Exact text: host:menu.set_as_window_menu from the call window must fail with this
        // message rather than succeed.
        EXPECT_EQ(answer.value, "the window \"call\" has no menu bar");
        continue;
      }
      if (std::string(label) == "call" && std::string(c.command) == "host:menu.window_menu") {
        // From the call window, host:menu.window_menu succeeds with null rather than a rid, so the
        // rid shape check is skipped for it.
        EXPECT_TRUE(answer.ok && answer.value.is_null()) << answer.value;
        continue;
      }
      EXPECT_TRUE(answer.ok) << label << " " << c.command << ": " << answer.value;
      EXPECT_TRUE(has_shape(answer.value, c.shape)) << label << " " << c.command << ": " << answer.value;
      // Only rid answers update the placeholders; null, boolean and string answers leave the
      // current rid and item as they were.
      if (c.shape == Shape::rid) {
        // Only a new menu item moves item; a menu, image or tray moves rid alone.
        if (std::string(c.command) == "host:menu.item_new") item = answer.value["rid"];
        rid = answer.value["rid"];
      }
    }
  }
  // The raw args are sent with their placeholders still in them, so these refusals must come
  // before any argument is looked at.
  for (const auto& c : cases) {
    // From stray the refusal text must match exactly, with nothing after it.
    EXPECT_EQ(call("stray", c.command, c.args).value, std::string("command ") + c.command + " not allowed");
    // The call comes from main, an allowed window, but from a foreign origin, so the check must
    // depend on the origin as well as the window.
    auto foreign = shell.backend().invoke("main", c.command, c.args, "https://evil.example");
    // The invoke answer is only settled after a pump, hence the wait before reading it.
    shell.pump();
    ASSERT_TRUE(foreign->done);
    EXPECT_FALSE(foreign->ok) << c.command;
    // Only a prefix is compared, so the refusal may add detail after the command name.
    EXPECT_TRUE(
        foreign->value.get<std::string>().starts_with(std::string("command ") + c.command + " not allowed"))
        << foreign->value;
  }
}

// Compares the set of commands in the table with the capability's grants in both directions: a
// grant missing from the table fails, and so does a table row that nobody granted. Rows repeated
// in the table, such as host:image.new, count once.
TEST_F(PageApi, TheTableCoversEveryGrant) {
  std::set<std::string> listed;
  for (const auto& c : all_cases()) listed.insert(c.command);
  std::set<std::string> granted;
  // Only the command names are gathered; what each grant holds is not compared.
  for (const auto& [command, grants] : shell.app().context().capability.allowed) granted.insert(command);
  EXPECT_EQ(listed, granted);
}

// The delivery scripts a window was handed for an event.
std::vector<std::string> deliveries(host::headless::WindowRecord* window, const std::string& event) {
  // Scripts are matched as raw text, in the order the window evaluated them.
  std::vector<std::string> found;
  // A match needs the "host-event" marker and the exact pair "event":"name" with its closing
  // quote, so "ping" does not match an event named "pinger"; this assumes the delivery JSON has no
  // space after the colon.
  for (const auto& script : window->evaluated)
    if (script.find("host-event") != std::string::npos &&
        script.find("\"event\":\"" + event + "\"") != std::string::npos)
      found.push_back(script);
  // Empty when the window was handed nothing for that event.
  return found;
}

// Broadcast reaches only windows with a listener for that event, emit_to reaches only its target,
// and a reloaded page loses its listeners.
TEST_F(PageApi, EventsReachTheWindowsListeningAndStopWithTheirPage) {
  // main and call listen for ping; cloud-3 listens only for other, so it takes no ping deliveries
  // even though it is the sender.
  ASSERT_TRUE(call("main", "host:event.listen", {{"event", "ping"}, {"handler", 1}}).ok);
  ASSERT_TRUE(call("call", "host:event.listen", {{"event", "ping"}, {"handler", 2}}).ok);
  ASSERT_TRUE(call("cloud-3", "host:event.listen", {{"event", "other"}, {"handler", 1}}).ok);

  // The payload holds a non-ASCII letter and the line separator U+2028 to test how the delivery
  // script escapes them.
  ASSERT_TRUE(call("cloud-3", "host:event.emit", {{"event", "ping"}, {"payload", {{"text", "é\u2028"}}}}).ok);
  ASSERT_EQ(deliveries(shell.window("main"), "ping").size(), 1u);
  EXPECT_EQ(deliveries(shell.window("call"), "ping").size(), 1u);
  EXPECT_TRUE(deliveries(shell.window("cloud-3"), "ping").empty());
  // Non-ASCII goes as escapes, so no raw line separator ends up in the script.
  EXPECT_NE(deliveries(shell.window("main"), "ping")[0].find("\\u00e9\\u2028"), std::string::npos);

  // emit_to addressed to call: main stays at one delivery while call goes to two.
  ASSERT_TRUE(call("cloud-3", "host:event.emit_to", {{"target", "call"}, {"event", "ping"}}).ok);
  EXPECT_EQ(deliveries(shell.window("main"), "ping").size(), 1u);
  EXPECT_EQ(deliveries(shell.window("call"), "ping").size(), 2u);

  // The program emits through the same path.
  shell.app().emit("ping", 5);
  // The program's emit is only seen after a pump, whereas the page calls above were delivered by
  // the time call returned.
  shell.pump();
  // Counts rise to two in main and three in call: the program's emit reaches the same listeners as
  // a page's broadcast.
  EXPECT_EQ(deliveries(shell.window("main"), "ping").size(), 2u);
  EXPECT_EQ(deliveries(shell.window("call"), "ping").size(), 3u);
  // An unknown target fails with not_found from the program side, where a page gets the message
  // "no window labelled nowhere".
  EXPECT_EQ(shell.app().emit_to("nowhere", "ping", 5).error().kind, host::ErrorKind::not_found);

  // Unlisten must name both the event and the handler number given to listen; the second attempt
  // finds nothing and is refused.
  ASSERT_TRUE(call("call", "host:event.unlisten", {{"event", "ping"}, {"handler", 2}}).ok);
  EXPECT_EQ(call("call", "host:event.unlisten", {{"event", "ping"}, {"handler", 2}}).value,
            "no listener 2 of ping");
  // A new document in main: its old handlers are gone.
  shell.backend().load_page("main");
  // Neither count moves: main's reload dropped its handler and call unlistened, so no window is
  // left listening for ping.
  ASSERT_TRUE(call("cloud-3", "host:event.emit", {{"event", "ping"}}).ok);
  EXPECT_EQ(deliveries(shell.window("main"), "ping").size(), 2u);
  EXPECT_EQ(deliveries(shell.window("call"), "ping").size(), 3u);
}

// Images are resources of the window that made them: readable and closable there only, and dropped
// when the page reloads.
TEST_F(PageApi, ImagesAreTheWindowsOwnAndGoWithItsPage) {
  // The bytes decode to the app icon; the same bytes decoded locally give the expected size and
  // pixels.
  auto made = call("main", "host:image.from_bytes", {{"bytes", png_bytes()}});
  ASSERT_TRUE(made.ok) << made.value;
  // Kept to show, after main reloads, that this image is gone.
  const json rid = made.value["rid"];
  // Reference decoding of the same icon; value() assumes it decodes.
  auto decoded = host::decode_png(embedded_icons::app_icon()).value();
  EXPECT_EQ(call("main", "host:image.size", {{"rid", rid}}).value,
            (json{{"width", decoded.width}, {"height", decoded.height}}));
  // rgba answers the flat RGBA byte array, four bytes per pixel, in the decoder's order.
  EXPECT_EQ(call("main", "host:image.rgba", {{"rid", rid}}).value, json(decoded.rgba));
  // Another window's page cannot reach it.
  EXPECT_EQ(call("cloud-3", "host:image.size", {{"rid", rid}}).value, "no image " + rid.dump());

  // A leading slash is accepted: "/logos/a.png" names the same asset as the table's "logos/a.png".
  auto logo = call("cloud-3", "host:image.from_path", {{"path", "/logos/a.png"}});
  ASSERT_TRUE(logo.ok) << logo.value;
  EXPECT_EQ(call("cloud-3", "host:image.size", {{"rid", logo.value["rid"]}}).value,
            (json{{"width", 1}, {"height", 1}}));

  // Eight bytes for a 2 × 1 image, since 2 × 1 × 4 = 8.
  auto pixels =
      call("main", "host:image.new", {{"rgba", {9, 8, 7, 6, 5, 4, 3, 2}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(pixels.ok);
  // The bytes come back unchanged and in the order they were given.
  EXPECT_EQ(call("main", "host:image.rgba", {{"rid", pixels.value["rid"]}}).value,
            json({9, 8, 7, 6, 5, 4, 3, 2}));
  // After close, the rid no longer names an image, so reading its size fails and a second close is
  // refused too.
  ASSERT_TRUE(call("main", "host:resources.close", {{"rid", pixels.value["rid"]}}).ok);
  EXPECT_FALSE(call("main", "host:image.size", {{"rid", pixels.value["rid"]}}).ok);
  EXPECT_FALSE(call("main", "host:resources.close", {{"rid", pixels.value["rid"]}}).ok);

  // A new document in main drops its images, so the rid made from the icon bytes no longer
  // answers.
  shell.backend().load_page("main");
  EXPECT_FALSE(call("main", "host:image.size", {{"rid", rid}}).ok);
}

// Each bad call from main must fail with a message beginning with the given reason. For example,
// an rgba of three bytes for a 1 × 1 image misses the 1 × 1 × 4 = 4 bytes required, and an array
// passed where an object is expected reports a missing event string.
TEST_F(PageApi, BadArgumentsAreRefusedWithTheReason) {
  // A PNG that declares 100 000 × 100 000 pixels in a few bytes.
  const json huge_png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                         0x49, 0x48, 0x44, 0x52, 0x00, 0x01, 0x86, 0xa0, 0x00, 0x01, 0x86, 0xa0,
                         0x08, 0x06, 0x00, 0x00, 0x00, 0xa8, 0x52, 0x0b, 0xc8, 0x00, 0x00, 0x00,
                         0x00, 0x49, 0x44, 0x41, 0x54, 0x35, 0xaf, 0x06, 0x1e};
  // The rejection is a prefix, so the message may carry more after it.
  const struct {
    const char* command;
    json args;
    std::string rejection;
  } cases[] = {
      {"host:event.listen",
       {{"event", "a b"}, {"handler", 1}},
       "invalid argument event: expected an event name of letters, digits, '-', '/', ':' and '_'"},
      {"host:event.listen",
       {{"event", ""}, {"handler", 1}},
       "invalid argument event: expected an event name of 1 to 256 characters"},
      {"host:event.listen",
       {{"event", "a"}, {"handler", -1}},
       "invalid argument handler: expected a whole number from 0 to 4294967295"},
      {"host:event.emit", json::array({1, 2}), "invalid argument event: expected a string"},
      {"host:event.emit_to", {{"target", "nowhere"}, {"event", "a"}}, "no window labelled nowhere"},
      {"host:image.new",
       {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       "the pixels do not match the size: width × height × 4 bytes"},
      {"host:image.new",
       {{"rgba", {256, 0, 0, 0}}, {"width", 1}, {"height", 1}},
       "invalid argument rgba: expected numbers from 0 to 255"},
      {"host:image.from_bytes", {{"bytes", {1, 2, 3}}}, "invalid PNG image"},
      {"host:image.from_bytes", {{"bytes", huge_png}}, "PNG image too large: 100000 × 100000 pixels"},
      {"host:image.from_path", {{"path", "nothing.png"}}, "no resource nothing.png"},
      {"host:image.from_path", {{"path", "index.html"}}, "invalid PNG image"},
      {"host:path.join", {{"paths", {"a", 1}}}, "invalid argument paths: expected a list of strings"},
      {"host:path.resolve_directory", {{"directory", "attic"}}, "unknown directory attic"},
      {"host:window.title", {{"label", "nowhere"}}, "no window labelled nowhere"},
      {"host:window.monitor_from_point", {{"x", "1"}, {"y", 1}}, "invalid argument x: expected a number"},
  };
  // Every case runs from main, an allowed window, so these are argument refusals and not
  // capability ones.
  for (const auto& c : cases) {
    auto answer = call("main", c.command, c.args);
    // A refusal keeps its reason as a string value, which the get below relies on.
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_TRUE(answer.value.get<std::string>().starts_with(c.rejection))
        << c.command << ": " << answer.value;
  }
}

// A page can build a menu from items it made, install it as the application's bar, change it live
// and hear its clicks, while a bar the program sets later is left untouched by the page.
TEST_F(PageApi, APagesMenuBecomesTheBarAndTellsItsPageOfClicks) {
  // Makes a menu item from cloud-3 and returns only its rid.
  auto rid = [&](const json& args) { return call("cloud-3", "host:menu.item_new", args).value["rid"]; };
  const json open = rid({{"kind", "item"}, {"id", "open"}, {"text", "&Ouvrir"}, {"accelerator", "Ctrl+O"}});
  const json mark = rid({{"kind", "check"}, {"id", "mark"}, {"text", "Marque"}});
  // Submenus take the rids of items already made; here open and mark become the children of file.
  const json file = rid({{"kind", "submenu"}, {"text", "&Fichier"}, {"items", {open, mark}}});
  const json bar = call("cloud-3", "host:menu.new", {{"items", {file}}}).value["rid"];
  ASSERT_TRUE(call("cloud-3", "host:menu.set_as_app_menu", {{"rid", bar}}).ok);

  // The bar the backend last installed, or empty if none.
  const auto& installed = shell.backend().installed_menu();
  ASSERT_TRUE(installed);
  ASSERT_EQ(installed->items.size(), 1u);
  EXPECT_EQ(installed->items[0].text, "&Fichier");
  ASSERT_EQ(installed->items[0].children.size(), 2u);
  // A page's item ids reach the backend as "page:" plus the window label plus the page's own id,
  // which keeps them apart from the program's ids and from other windows' ids.
  EXPECT_EQ(installed->items[0].children[0].id, "page:cloud-3:open");
  EXPECT_EQ(installed->items[0].children[0].accelerator, "Ctrl+O");

  // A change shows in the bar at once.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_text", {{"rid", open}, {"text", "&Lire"}}).ok);
  // The bar shows the new text without installing again.
  EXPECT_EQ(shell.backend().installed_menu()->items[0].children[0].text, "&Lire");
  // menu.get searches nested submenus by the page's id (without the prefix) and answers the rid of
  // the item it finds.
  EXPECT_EQ(call("cloud-3", "host:menu.get", {{"rid", bar}, {"id", "mark"}}).value, (json{{"rid", mark}}));
  // A menu the model refuses (one id twice) is not installed; the bar stays as it was.
  const json twice =
      rid({{"kind", "submenu"},
           {"text", "D"},
           {"items", {rid({{"kind", "item"}, {"id", "d"}}), rid({{"kind", "item"}, {"id", "d"}})}}});
  // menu.new itself accepts the duplicate ids; the refusal comes only when the menu is to be
  // installed.
  const json bad = call("cloud-3", "host:menu.new", {{"items", {twice}}}).value["rid"];
  EXPECT_FALSE(call("cloud-3", "host:menu.set_as_app_menu", {{"rid", bad}}).ok);
  // The bar is unchanged after the refused menu.
  EXPECT_EQ(shell.backend().installed_menu()->items[0].text, "&Fichier");

  // A click: the page hears it, the mark flips, the program's menu listener does not run.
  ASSERT_TRUE(call("cloud-3", "host:event.listen", {{"event", "menu"}, {"handler", 1}}).ok);
  // The click must use the prefixed id the backend holds; click_menu reports whether such an item
  // was found.
  ASSERT_TRUE(shell.backend().click_menu("page:cloud-3:mark"));
  // The click reaches the page only after a pump.
  shell.pump();
  EXPECT_EQ(deliveries(shell.window("cloud-3"), "menu").size(), 1u);
  // The page hears its own id, "mark", without the window prefix.
  EXPECT_NE(deliveries(shell.window("cloud-3"), "menu")[0].find("\"id\":\"mark\""), std::string::npos);
  // A check item flips on click, so the mark that started unchecked now reads true.
  EXPECT_EQ(call("cloud-3", "host:menu.is_checked", {{"rid", mark}}).value, true);

  // Another window's page cannot reach these items; a menu cannot hold itself.
  EXPECT_EQ(call("main", "host:menu.text", {{"rid", open}}).value, "no menu or menu item " + open.dump());
  // Appending a submenu to itself is refused.
  EXPECT_FALSE(call("cloud-3", "host:menu.append", {{"rid", file}, {"items", {file}}}).ok);

  // Once the program installs its own bar, the page's changes stay the page's.
  ASSERT_TRUE(shell.app().set_menu(host::Menu{{host::MenuItem::submenu("&Talvo", {})}}).ok());
  // The page's change still succeeds but only alters its own items, not the program's bar.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_text", {{"rid", open}, {"text", "&Autre"}}).ok);
  // The installed bar stays the program's.
  EXPECT_EQ(shell.backend().installed_menu()->items[0].text, "&Talvo");
}

// A page's menu can pop up at a given logical point or at the pointer; its clicks reach the page,
// and refused popups leave no record.
TEST_F(PageApi, APagesPopUpMenuShowsOverItsWindowAndTellsItsPageOfClicks) {
  auto rid = [&](const json& args) { return call("cloud-3", "host:menu.item_new", args).value["rid"]; };
  const json copy = rid({{"kind", "item"}, {"id", "copy"}, {"text", "&Copier"}});
  const json pin = rid({{"kind", "check"}, {"id", "pin"}, {"text", "Épingler"}});
  const json menu = call("cloud-3", "host:menu.new", {{"items", {copy, pin}}}).value["rid"];
  // A fractional point is kept as given, in logical units.
  ASSERT_TRUE(call("cloud-3", "host:menu.popup", {{"rid", menu}, {"at", {{"x", 12.5}, {"y", 40}}}}).ok);
  // Without "at", the popup is recorded with no position.
  ASSERT_TRUE(call("cloud-3", "host:menu.popup", {{"rid", menu}}).ok);  // at the pointer

  // A reference to the window's popup list, so the size check at the end sees anything added
  // since.
  const auto& popups = shell.backend().window("cloud-3")->popups;
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].second, (host::LogicalPosition{12.5, 40}));
  // An empty position stands for the pointer.
  EXPECT_FALSE(popups[1].second);
  ASSERT_EQ(popups[1].first.items.size(), 2u);
  // Popup ids get the same window prefix as bar items.
  EXPECT_EQ(popups[1].first.items[1].id, "page:cloud-3:pin");

  // Both kinds of item reach the page, and only the page.
  ASSERT_TRUE(call("cloud-3", "host:event.listen", {{"event", "menu"}, {"handler", 1}}).ok);
  ASSERT_TRUE(shell.backend().click_menu("page:cloud-3:copy"));
  // Both a plain item and a check item are clicked.
  ASSERT_TRUE(shell.backend().click_menu("page:cloud-3:pin"));
  shell.pump();
  // Delivered in click order, so the second is the pin click.
  const auto heard = deliveries(shell.window("cloud-3"), "menu");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NE(heard[1].find("\"id\":\"pin\""), std::string::npos);

  // A menu the model refuses, or a point that is none, shows nothing.
  const json twice =
      call("cloud-3", "host:menu.new",
           {{"items", {rid({{"kind", "item"}, {"id", "d"}}), rid({{"kind", "item"}, {"id", "d"}})}}})
          .value["rid"];
  // A menu whose items repeat an id is refused at popup time, as at install time.
  EXPECT_FALSE(call("cloud-3", "host:menu.popup", {{"rid", twice}}).ok);
  // A point given as a string is refused.
  EXPECT_FALSE(call("cloud-3", "host:menu.popup", {{"rid", menu}, {"at", "here"}}).ok);
  // Neither refused popup was added to the list.
  EXPECT_EQ(popups.size(), 2u);
}

// A page can give its own window a bar of its own. The others keep the application's bar. That bar
// tracks item changes and icons. Clearing it or reloading the page returns the window to the
// application's bar.
TEST_F(PageApi, APagesMenuBecomesItsWindowsOwnBarWhileTheOthersKeepTheApplications) {
  auto rid = [&](const char* command, const json& args) {
    return call("cloud-3", command, args).value["rid"];
  };
  // A 1 × 1 red image made in cloud-3, used as an icon at creation.
  const json red = rid("host:image.new", {{"rgba", {255, 0, 0, 255}}, {"width", 1}, {"height", 1}});
  const json open =
      rid("host:menu.item_new", {{"kind", "item"}, {"id", "open"}, {"text", "&Ouvrir"}, {"icon", red}});
  const json mark = rid("host:menu.item_new", {{"kind", "check"}, {"id", "mark"}, {"text", "Marque"}});
  const json line = rid("host:menu.item_new", {{"kind", "separator"}});
  const json file =
      rid("host:menu.item_new", {{"kind", "submenu"}, {"text", "&Page"}, {"items", {open, line, mark}}});
  // A menu built from the submenu above, to become cloud-3's own bar.
  const json bar = rid("host:menu.new", {{"items", {file}}});
  // A copy of the application's bar before the page sets one; value() assumes one is installed.
  const host::Menu app_bar = shell.backend().installed_menu().value();  // the shell's
  // Before the page sets one, the window has no bar of its own, so the answer is null.
  EXPECT_EQ(call("cloud-3", "host:menu.window_menu").value, nullptr);
  ASSERT_TRUE(call("cloud-3", "host:menu.set_as_window_menu", {{"rid", bar}}).ok);

  // Reads cloud-3's shown bar afresh on each use; value() assumes the window shows one.
  auto own = [&] { return shell.backend().shown_menu("cloud-3").value(); };
  ASSERT_EQ(own().items.size(), 1u);
  EXPECT_EQ(own().items[0].text, "&Page");
  EXPECT_EQ(own().items[0].children[0].id, "page:cloud-3:open");
  // The item's icon carries the image's pixels together with its width and height.
  EXPECT_EQ(own().items[0].children[0].icon, (host::Icon{{255, 0, 0, 255}, 1, 1}));
  // Setting a window bar leaves main's shown bar and the application's installed bar as they were.
  EXPECT_EQ(shell.backend().shown_menu("main"), app_bar);
  EXPECT_EQ(shell.backend().installed_menu(), app_bar);
  // window_menu answers the page's menu rid for cloud-3 and null for main, which has none of its
  // own.
  EXPECT_EQ(call("cloud-3", "host:menu.window_menu").value, (json{{"rid", bar}}));
  EXPECT_EQ(call("main", "host:menu.window_menu").value, nullptr);

  // Changes show in the window's bar at once; the icon reads back as a new image.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_text", {{"rid", open}, {"text", "&Lire"}}).ok);
  // A text change shows in the window's bar without setting the bar again.
  EXPECT_EQ(own().items[0].children[0].text, "&Lire");
  // A 2 × 1 blue image: eight bytes for two pixels.
  const json blue =
      rid("host:image.new", {{"rgba", {0, 0, 255, 255, 0, 0, 255, 255}}, {"width", 2}, {"height", 1}});
  // The icon is replaced, which the width of 2 confirms.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_icon", {{"rid", open}, {"icon", blue}}).ok);
  EXPECT_EQ(own().items[0].children[0].icon->width, 2u);
  // Reading the icon makes a new image resource with its own rid, holding the same pixels as blue.
  const json read = call("cloud-3", "host:menu.icon", {{"rid", open}}).value["rid"];
  EXPECT_NE(read, blue);
  EXPECT_EQ(call("cloud-3", "host:image.rgba", {{"rid", read}}).value,
            json({0, 0, 255, 255, 0, 0, 255, 255}));
  // An item without an icon answers null.
  EXPECT_EQ(call("cloud-3", "host:menu.icon", {{"rid", mark}}).value, nullptr);
  // Refused icons leave the item as it was.
  EXPECT_EQ(call("cloud-3", "host:menu.set_icon", {{"rid", open}, {"icon", 99999}}).value, "no image 99999");
  // A separator takes no icon, whether set later or given at creation.
  EXPECT_EQ(call("cloud-3", "host:menu.set_icon", {{"rid", line}, {"icon", red}}).value,
            "a separator has no icon");
  EXPECT_EQ(call("cloud-3", "host:menu.item_new", {{"kind", "separator"}, {"icon", red}}).value,
            "a separator has no icon");
  // main cannot reach cloud-3's item.
  EXPECT_EQ(call("main", "host:menu.set_icon", {{"rid", open}, {"icon", nullptr}}).value,
            "no menu or menu item " + open.dump());
  // After the refusals, the item still shows the 2 × 1 icon.
  EXPECT_EQ(own().items[0].children[0].icon->width, 2u);

  // A click reaches the page; the mark shows in the window's bar.
  ASSERT_TRUE(call("cloud-3", "host:event.listen", {{"event", "menu"}, {"handler", 1}}).ok);
  // The click goes to cloud-3's page and flips the mark.
  ASSERT_TRUE(shell.backend().click_menu("page:cloud-3:mark"));
  shell.pump();
  ASSERT_EQ(deliveries(shell.window("cloud-3"), "menu").size(), 1u);
  EXPECT_EQ(call("cloud-3", "host:menu.is_checked", {{"rid", mark}}).value, true);
  // The mark is the third child because the separator counts as a child: open, line, mark.
  EXPECT_TRUE(own().items[0].children[2].checked);

  // The program installing the application's bar leaves the window's own in place.
  const host::Menu other{{host::MenuItem::submenu("&Talvo", {})}};
  // The program's new application bar reaches main, but cloud-3 keeps its own.
  ASSERT_TRUE(shell.app().set_menu(other).ok());
  EXPECT_EQ(own().items[0].text, "&Page");
  EXPECT_EQ(shell.backend().shown_menu("main"), other);
  // A bar the model refuses is not installed; the window keeps the one it has.
  const json twice =
      rid("host:menu.new",
          {{"items",
            {rid("host:menu.item_new", {{"kind", "submenu"}, {"text", "D"}, {"items", {open, open}}})}}});
  // A submenu holding the same item twice repeats an id and is refused; file is a submenu item,
  // not a menu, and is refused too.
  EXPECT_FALSE(call("cloud-3", "host:menu.set_as_window_menu", {{"rid", twice}}).ok);
  EXPECT_FALSE(call("cloud-3", "host:menu.set_as_window_menu", {{"rid", file}}).ok);
  // After both refusals, the window still shows its own bar.
  EXPECT_EQ(own().items[0].text, "&Page");

  // None: the window shows the application's bar again, until the page sets one anew.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_as_window_menu", {{"rid", nullptr}}).ok);
  // With null set, the window shows the program's current application bar.
  EXPECT_EQ(shell.backend().shown_menu("cloud-3"), other);
  EXPECT_EQ(call("cloud-3", "host:menu.window_menu").value, nullptr);
  // A bar can be set again after being cleared.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_as_window_menu", {{"rid", bar}}).ok);
  EXPECT_EQ(own().items[0].text, "&Page");
  // Its page gone, the window shows the application's bar, and the page's items are nowhere.
  shell.backend().load_page("cloud-3");
  // The reload's effects on the bar are only seen after a pump.
  shell.pump();
  EXPECT_EQ(shell.backend().shown_menu("cloud-3"), other);
  EXPECT_EQ(call("cloud-3", "host:menu.window_menu").value, nullptr);
  // The page's items no longer exist, so clicking the prefixed id finds nothing.
  EXPECT_FALSE(shell.backend().click_menu("page:cloud-3:mark"));
}

// The tray of the page's own (the shell's is not it).
std::shared_ptr<host::TrayCore> page_tray(Shell& shell, const std::string& tooltip) {
  // Returns the first tray whose tooltip matches, or nullptr if none does.
  for (const auto& tray : shell.backend().trays())
    if (tray->spec.tooltip == tooltip) return tray;
  return nullptr;
}

// A page's tray shows its image, menu and settings, follows changes and clicks, keeps ids per
// page, and goes when its own page reloads.
TEST_F(PageApi, APagesTrayShowsItsImageAndMenuAndGoesWithThePage) {
  auto rid = [&](const char* command, const json& args) {
    return call("cloud-3", command, args).value["rid"];
  };
  const json image = rid("host:image.new", {{"rgba", {9, 8, 7, 255}}, {"width", 1}, {"height", 1}});
  const json open = rid("host:menu.item_new", {{"kind", "item"}, {"id", "open"}, {"text", "&Ouvrir"}});
  const json menu = rid("host:menu.new", {{"items", {open}}});
  // The tray is made with an icon, a menu, a tooltip and a title; the tooltip is how page_tray
  // finds it again.
  auto made =
      call("cloud-3", "host:tray.new",
           {{"id", "page"}, {"icon", image}, {"menu", menu}, {"tooltip", "Page"}, {"title", "Titre"}});
  ASSERT_TRUE(made.ok) << made.value;
  // The answer carries the page's id alongside the rid.
  EXPECT_EQ(made.value["id"], "page");
  const json tray = made.value["rid"];

  auto shown = page_tray(shell, "Page");
  // native is set while the tray is shown and cleared when it goes.
  ASSERT_TRUE(shown && shown->native);
  EXPECT_EQ(shown->spec.title, "Titre");
  // The tray's icon holds the image's bytes as given.
  EXPECT_EQ(shown->spec.icon.rgba, (std::vector<uint8_t>{9, 8, 7, 255}));
  ASSERT_TRUE(shown->spec.menu);
  ASSERT_EQ(shown->spec.menu->items.size(), 1u);
  // Tray menu ids get the same window prefix as bar items.
  EXPECT_EQ(shown->spec.menu->items[0].id, "page:cloud-3:open");

  // A change to an item shows in the tray's menu at once; its click reaches the page.
  ASSERT_TRUE(call("cloud-3", "host:menu.set_text", {{"rid", open}, {"text", "&Lire"}}).ok);
  // shown points to the live tray record, so the change shows without looking the tray up again.
  EXPECT_EQ(shown->spec.menu->items[0].text, "&Lire");
  ASSERT_TRUE(call("cloud-3", "host:event.listen", {{"event", "menu"}, {"handler", 1}}).ok);
  ASSERT_TRUE(shell.backend().click_menu("page:cloud-3:open"));
  shell.pump();
  // A click on a tray menu item reaches the page after a pump.
  ASSERT_EQ(deliveries(shell.window("cloud-3"), "menu").size(), 1u);

  // Hidden and shown again, left click without the menu; each change told to the tray.
  const auto before = shell.backend().tray_changes().size();
  // Hiding the tray clears its visible flag.
  ASSERT_TRUE(call("cloud-3", "host:tray.set_visible", {{"rid", tray}, {"visible", false}}).ok);
  EXPECT_FALSE(shown->spec.visible);
  ASSERT_TRUE(call("cloud-3", "host:tray.set_visible", {{"rid", tray}, {"visible", true}}).ok);
  ASSERT_TRUE(call("cloud-3", "host:tray.set_show_menu_on_left_click", {{"rid", tray}, {"show", false}}).ok);
  EXPECT_FALSE(shown->spec.menu_on_left_click);
  // Only the changes since before are compared, so the ones made when the trays were created are
  // left out.
  const std::vector<std::string> changes(shell.backend().tray_changes().begin() + std::ptrdiff_t(before),
                                         shell.backend().tray_changes().end());
  // Three calls give three entries, in the order made.
  EXPECT_EQ(changes, (std::vector<std::string>{"hidden", "shown", "left-click"}));

  // One id per page; another window's page cannot reach it; a missing image is refused.
  EXPECT_FALSE(call("cloud-3", "host:tray.new", {{"id", "page"}}).ok);
  // The rid means nothing from main; the refusal names the tray rid as given.
  EXPECT_EQ(call("main", "host:tray.set_title", {{"rid", tray}, {"title", "x"}}).value,
            "no tray icon " + tray.dump());
  // Ids are looked up per page, so main finds no tray called "page" and gets null.
  EXPECT_EQ(call("main", "host:tray.get_by_id", {{"id", "page"}}).value, nullptr);
  // A missing image is refused, and the icon keeps its bytes.
  EXPECT_FALSE(call("cloud-3", "host:tray.set_icon", {{"rid", tray}, {"icon", 99999}}).ok);
  EXPECT_EQ(shown->spec.icon.rgba, (std::vector<uint8_t>{9, 8, 7, 255}));

  // Removed by id, or gone with its page.
  ASSERT_TRUE(call("cloud-3", "host:tray.new", {{"id", "second"}, {"tooltip", "Seconde"}}).ok);
  // Looked up by its tooltip before removal, so its record can be checked afterwards.
  auto second = page_tray(shell, "Seconde");
  ASSERT_TRUE(call("cloud-3", "host:tray.remove_by_id", {{"id", "second"}}).ok);
  // Removal by id clears native on the record.
  EXPECT_FALSE(second->native);
  shell.backend().load_page("cloud-3");
  // The page's trays go on reload, once pumped.
  shell.pump();
  EXPECT_FALSE(shown->native);
  EXPECT_EQ(call("cloud-3", "host:tray.get_by_id", {{"id", "page"}}).value, nullptr);
  // The shell's own tray is found by its tooltip and stays shown after the page's trays are gone.
  ASSERT_NE(page_tray(shell, "Talvo"), nullptr);  // the shell's own stays
  EXPECT_TRUE(page_tray(shell, "Talvo")->native);
}

// Window and screen commands answer from the backend's monitors, window records and cursor, and
// can name another window by label.
TEST(PageApiScreen, WindowAndScreenQueriesFollowTheSystem) {
  // Two monitors side by side: left at x 0 with width 2560 and scale 2.0, right from x 2560 with
  // width 1920 and scale 1.0.
  Shell shell({}, [](host::headless::HeadlessBackend& backend, host::headless::FakeEnvironment&) {
    // Fields in order: name, position, size, work area position, work area size, scale factor; the
    // left work area is 40 pixels shorter than the screen.
    backend.add_monitor(host::Monitor{"left", {0, 0}, {2560, 1440}, {0, 0}, {2560, 1400}, 2.0});
    backend.add_monitor(host::Monitor{"right", {2560, 0}, {1920, 1080}, {2560, 0}, {1920, 1080}, 1.0});
  });
  auto& backend = shell.backend();
  // Returns only the answer's value, so a failure shows up as a mismatched value.
  auto c = [&](const std::string& label, const std::string& command, json args = json::object()) {
    return backend.call(label, command, std::move(args)).value;
  };
  // The test expects the first monitor added, left, as primary.
  EXPECT_EQ(c("main", "host:window.primary_monitor")["name"], "left");
  EXPECT_EQ(c("main", "host:window.available_monitors").size(), 2u);
  // x 3000 lies between 2560 and 2560 + 1920 = 4480, so the point falls on right.
  EXPECT_EQ(c("main", "host:window.monitor_from_point", {{"x", 3000}, {"y", 5}})["name"], "right");
  // x -1 lies left of every monitor, so the answer is null.
  EXPECT_TRUE(c("main", "host:window.monitor_from_point", {{"x", -1}, {"y", 5}}).is_null());
  // main sits on left, whose scale factor is 2.0.
  EXPECT_EQ(c("main", "host:window.scale_factor"), 2.0);
  EXPECT_EQ(c("main", "host:window.inner_size"), (json{{"width", 2560}, {"height", 1600}}));

  // Moving main to x 2600, inside right's range from 2560 to 4480, makes right its current
  // monitor.
  backend.move("main", {2600, 10});
  EXPECT_EQ(c("main", "host:window.current_monitor")["name"], "right");
  backend.move_cursor({17, 23});
  // The cursor position comes back exactly as set.
  EXPECT_EQ(c("main", "host:window.cursor_position"), (json{{"x", 17}, {"y", 23}}));

  // The window record is written directly, and the queries read it back.
  shell.window("main")->minimized = true;
  shell.window("main")->theme = host::Theme::dark;
  EXPECT_EQ(c("main", "host:window.is_minimized"), true);
  EXPECT_EQ(c("main", "host:window.theme"), "dark");
  // The toggle turns a window that was not maximized into one that is.
  ASSERT_TRUE(backend.call("main", "host:window.internal_toggle_maximize").ok);
  EXPECT_EQ(c("main", "host:window.is_maximized"), true);

  // Another window is asked by its label; every window is listed.
  host::ignore_failure(
      shell.app().window_builder("cloud-9", "index.html").visible(false).title("Neuf").build());
  // The new window exists only after a pump.
  shell.pump();
  // A label argument asks about cloud-9 from main; its title and hidden state come from the
  // builder.
  EXPECT_EQ(c("main", "host:window.title", {{"label", "cloud-9"}}), "Neuf");
  EXPECT_EQ(c("main", "host:window.is_visible", {{"label", "cloud-9"}}), false);
  // Asked from cloud-9, the list holds both cloud-9 and main.
  const auto all = c("cloud-9", "host:window.all");
  EXPECT_NE(std::find(all.begin(), all.end(), "cloud-9"), all.end()) << all;
  EXPECT_NE(std::find(all.begin(), all.end(), "main"), all.end()) << all;
}

}  // namespace
}  // namespace talvo
