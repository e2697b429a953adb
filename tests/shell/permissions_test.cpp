// What pages may call through the bridge: framework and facility commands under the
// capability, the shell's own commands unchecked, and only from the local top frame.
#include <gtest/gtest.h>

#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;

// One call to try: rejection holds the exact error text expected, or nullopt when the call must
// succeed.
struct Expect {
  const char* command;
  nlohmann::json args;
  std::optional<std::string> rejection;  // none: allowed and answered
};

// Each case runs from the main, cloud-3 and call windows alike, so all three share one capability.
TEST(Permissions, FrameworkAndFacilityCommandsFromEveryShellWindow) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}});
  open_cloud_window(shell.app(), 3);
  host::ignore_failure(shell.app().window_builder("call", "index.html#call").visible(false).build());
  shell.pump();
  // Read-only window queries and the version are allowed; every changing, clipboard, dialog,
  // updater, deep-link, shortcut and path command answers "not allowed"; unknown names answer "not
  // found", also when only the part after a known module is unknown, as in host:window.fly.
  const Expect cases[] = {
      {"host:window.inner_size", {}, std::nullopt},
      {"host:window.outer_position", {}, std::nullopt},
      {"host:window.scale_factor", {}, std::nullopt},
      {"host:window.is_focused", {}, std::nullopt},
      {"host:app.version", {}, std::nullopt},
      {"host:window.set_size", {}, "command host:window.set_size not allowed"},
      {"host:window.set_position", {}, "command host:window.set_position not allowed"},
      {"host:window.hide", {}, "command host:window.hide not allowed"},
      {"host:window.close", {}, "command host:window.close not allowed"},
      {"host:window.set_title", {}, "command host:window.set_title not allowed"},
      {"host:window.set_resizable", {{"value", true}}, "command host:window.set_resizable not allowed"},
      {"host:window.unmaximize", {}, "command host:window.unmaximize not allowed"},
      {"host:window.center", {}, "command host:window.center not allowed"},
      {"host:window.set_min_size", {}, "command host:window.set_min_size not allowed"},
      {"host:window.set_decorations", {{"value", false}}, "command host:window.set_decorations not allowed"},
      {"host:webview.print", {}, "command host:webview.print not allowed"},
      {"host:app.set_theme", {}, "command host:app.set_theme not allowed"},
      {"host:clipboard.write_text", {{"text", "x"}}, "command host:clipboard.write_text not allowed"},
      {"host:updater.check", {}, "command host:updater.check not allowed"},
      {"host:dialog.message", {{"message", "x"}}, "command host:dialog.message not allowed"},
      {"host:dialog.confirm", {{"message", "x"}}, "command host:dialog.confirm not allowed"},
      {"host:deep-link.get_current", {}, "command host:deep-link.get_current not allowed"},
      {"host:global-shortcut.register", {}, "command host:global-shortcut.register not allowed"},
      {"host:opener.open_path", {{"path", "/etc"}}, "command host:opener.open_path not allowed"},
      {"host:nothing.here", {}, "command host:nothing.here not found"},
      {"host:window.fly", {}, "command host:window.fly not found"},
      {"no_such_command", {}, "command no_such_command not found"},
  };
  for (const char* label : {"main", "cloud-3", "call"}) {
    for (const auto& c : cases) {
      auto answer = shell.backend().call(label, c.command, c.args);
      // An unanswered call stops the test here, since its ok and value would mean nothing.
      ASSERT_TRUE(answer.done) << label << " " << c.command;
      EXPECT_EQ(answer.ok, !c.rejection) << label << " " << c.command << ": " << answer.value;
      if (c.rejection) {
        EXPECT_EQ(answer.value, *c.rejection) << label;
      }
    }
  }
  // The refused clipboard and dialog calls left nothing behind: no clipboard text and no dialog.
  EXPECT_FALSE(shell.backend().clipboard_text());
  EXPECT_TRUE(shell.backend().dialogs().empty());
  // An allowed query returns real data: the size the headless backend reports for cloud-3's
  // window.
  EXPECT_EQ(shell.backend().call("cloud-3", "host:window.inner_size", {}).value,
            (nlohmann::json{{"width", 1280}, {"height", 800}}));
}

// Web addresses on any port, localhost included, and the mailto, tel, geo, maps and sms schemes
// open; file, ftp, javascript, the shell's own talvo scheme and text that is no URL are refused
// with a message naming the URL.
TEST(Permissions, OpenerScopes) {
  Shell shell;
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {{"https://example.com/a?b#c", true},
               {"http://example.com/", true},
               {"https://example.com:8443/", true},
               {"http://localhost:3000/", true},
               {"mailto:a@b.c", true},
               {"tel:+33123456", true},
               {"geo:0,0?q=Paris", true},
               {"maps:q=x", true},
               {"sms:+331", true},
               {"file:///etc/passwd", false},
               {"ftp://example.com/", false},
               {"javascript:alert(1)", false},
               {"talvo://new", false},
               {"not a url", false}};
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    auto answer = shell.backend().call("main", "host:opener.open_url", {{"url", c.url}});
    EXPECT_EQ(answer.ok, c.opens) << c.url << ": " << answer.value;
    if (c.opens) {
      opened.push_back(c.url);
    } else {
      EXPECT_EQ(answer.value, std::string("not allowed to open url ") + c.url);
    }
  }
  // Only the allowed URLs reach the backend, each once and in the order asked, so a refusal opens
  // nothing.
  EXPECT_EQ(shell.backend().opened_urls(), opened);
}

TEST(Permissions, OnlyTheLocalTopFrameReachesTheBridge) {
  Shell shell;
  // invoke takes the calling origin and, last, whether the call comes from the top frame; the
  // three calls are a foreign origin, a local sub-frame, and a shell command from a foreign
  // origin.
  auto other_origin = shell.backend().invoke("main", "host:app.version", {}, "https://evil.example");
  auto sub_frame = shell.backend().invoke("main", "host:app.version", {}, host::kLocalOrigin, false);
  auto shell_command = shell.backend().invoke("main", "learn_cloud", {{"index", 0}, {"server", "x.org"}},
                                              "https://evil.example");
  // invoke only queues the calls; they are answered on the pump, so done is checked after it.
  shell.pump();
  for (const auto& a : {other_origin, sub_frame, shell_command}) {
    ASSERT_TRUE(a->done);
    EXPECT_FALSE(a->ok);
    // Each refusal's text contains "not allowed"; its exact wording is not pinned, so the shell
    // command, unchecked by the capability, is still refused by origin.
    EXPECT_NE(a->value.get<std::string>().find("not allowed"), std::string::npos) << a->value;
  }
}

// "stray" is outside the capability, so even commands the shell windows may call are refused as
// "not allowed", not as "not found".
TEST(Permissions, AWindowOutsideTheCapabilityCallsNothing) {
  Shell shell;
  host::ignore_failure(shell.app().window_builder("stray", "index.html").build());
  shell.pump();
  EXPECT_EQ(shell.backend().call("stray", "host:window.inner_size").value,
            "command host:window.inner_size not allowed");
  EXPECT_EQ(shell.backend().call("stray", "host:opener.open_url", {{"url", "https://x.org"}}).value,
            "command host:opener.open_url not allowed");
}

}  // namespace
}  // namespace talvo
