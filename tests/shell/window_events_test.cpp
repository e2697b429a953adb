// The phone format and the window-event hook, on the headless backend.
#include <gtest/gtest.h>

#include "mobile_view.hpp"
#include "principal.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;

bool phone_checked(Shell& shell) {
  return shell.app().menu_item_checked("mobile-view").value();
}

// Switches the window and delivers the resize the switch caused, as the system would.
void toggle(Shell& shell, const std::string& label) {
  auto window = shell.app().get_window(label).value();
  toggle_mobile_view(shell.app(), window);
  auto* r = shell.window(label);
  shell.backend().resize(label, r->inner);
  shell.pump();
}

TEST(PhoneFormat, IntoThePhoneSizeAndBack) {
  Shell shell;
  auto* main = shell.window("main");
  EXPECT_FALSE(phone_checked(shell));
  toggle(shell, "main");
  EXPECT_EQ(main->inner, (host::PhysicalSize{420, 900}));
  EXPECT_TRUE(phone_checked(shell));
  EXPECT_TRUE(main->visible && main->focused);
  toggle(shell, "main");
  EXPECT_EQ(main->inner, (host::PhysicalSize{1280, 800}));
  EXPECT_FALSE(phone_checked(shell));
}

TEST(PhoneFormat, TheThresholdAndAHandResizedWindow) {
  // At scale 2, 2359 physical pixels are 1179.5 logical ones.
  Shell shell;
  shell.backend().resize("main", {2360, 1600}, 2.0);
  shell.pump();
  EXPECT_FALSE(phone_checked(shell));  // 1180 is wide
  shell.backend().resize("main", {2359, 1600}, 2.0);
  shell.pump();
  EXPECT_TRUE(phone_checked(shell));
  shell.backend().resize("main", {2360, 1600}, 2.0);
  shell.pump();
  toggle(shell, "main");  // exactly 1180: saved, then the phone size
  EXPECT_EQ(shell.app().state<MobileView>().saved_size.get(), (std::pair{1180.0, 800.0}));
  EXPECT_EQ(shell.window("main")->inner, (host::PhysicalSize{840, 1800}));

  Shell other;
  other.backend().resize("main", {1000, 700});
  other.pump();
  EXPECT_TRUE(phone_checked(other));
  toggle(other, "main");  // never switched: the first saved size
  EXPECT_EQ(other.window("main")->inner, (host::PhysicalSize{1280, 800}));
  EXPECT_FALSE(phone_checked(other));
}

TEST(PhoneFormat, ClampedToTheWorkArea) {
  // A second screen right of the first, 1366 × 768 with panels: its work area starts 50 to
  // the right and 40 down, and is 728 high.
  struct Case {
    host::PhysicalPosition at;
    host::PhysicalPosition want;
  };
  for (const Case& c :
       {Case{{2100, 100}, {2100, 40}}, Case{{1930, 60}, {1970, 40}}, Case{{3200, 500}, {2866, 40}}}) {
    Shell shell({}, [](host::headless::HeadlessBackend& b, auto&) {
      b.add_monitor(host::Monitor{"small", {1920, 0}, {1366, 768}, {1970, 40}, {1316, 728}, 1.0});
    });
    shell.backend().move("main", c.at);
    shell.pump();
    auto window = shell.app().get_window("main").value();
    toggle_mobile_view(shell.app(), window);
    EXPECT_EQ(shell.window("main")->inner, (host::PhysicalSize{420, 728}));
    EXPECT_EQ(shell.window("main")->position, c.want);
    // Back to a saved size larger than the work area: cut to it as well.
    shell.app().state<MobileView>().saved_size.set({2000, 1000});
    toggle_mobile_view(shell.app(), window);
    EXPECT_EQ(shell.window("main")->inner, (host::PhysicalSize{1316, 728}));
    EXPECT_EQ(shell.window("main")->position, (host::PhysicalPosition{1970, 40}));
  }
}

// Where the window's monitor cannot be had, the phone size is set as it is and the window
// stays where it was (the small screen's work area would have cut and moved it); on a screen
// at scale 2 the work area is counted in logical pixels. Either way a hidden window ends
// shown and focused.
TEST(PhoneFormat, UnknownMonitorAndAScaledScreen) {
  struct Case {
    const char* what;
    host::Monitor screen;
    bool monitor_unknown;
    host::PhysicalSize size;
    host::PhysicalPosition at;
  };
  const Case cases[] = {
      {"monitor unknown",
       {"small", {0, 0}, {1366, 768}, {0, 40}, {1366, 728}, 1.0},
       true,
       {420, 900},
       {100, 100}},
      // 1366 × 728 logical: 420 × 728, the top edge at the work area's, 40 logical down.
      {"scale 2", {"hidpi", {0, 0}, {2732, 1536}, {0, 80}, {2732, 1456}, 2.0}, false, {840, 1456}, {100, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell shell({}, [&](host::headless::HeadlessBackend& b, auto&) { b.add_monitor(c.screen); });
    auto window = shell.app().get_window("main").value();
    ASSERT_TRUE(window.hide().ok());
    shell.pump();
    ASSERT_EQ(shell.window("main")->position, (host::PhysicalPosition{100, 100}));
    if (c.monitor_unknown) shell.backend().fail_next("monitor");
    toggle_mobile_view(shell.app(), window);
    shell.pump();
    auto* main = shell.window("main");
    EXPECT_EQ(main->inner, c.size);
    EXPECT_EQ(main->position, c.at);
    EXPECT_TRUE(main->visible && main->focused);
    EXPECT_TRUE(phone_checked(shell));
  }
}

TEST(PhoneFormat, OneSavedSizeForAllWindows) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  shell.backend().resize("main", {1500, 900});
  shell.backend().resize("cloud-2", {1300, 700});
  shell.pump();
  toggle(shell, "main");
  toggle(shell, "cloud-2");
  toggle(shell, "main");
  EXPECT_EQ(shell.window("main")->inner, (host::PhysicalSize{1300, 700}));
}

// The page command switches the window whose page called it, not the principal's.
TEST(PhoneFormat, ThePageCommandSwitchesTheCallingWindow) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  shell.backend().focus("main", true);
  shell.pump();
  auto answer = shell.backend().call("cloud-2", "toggle_mobile_view");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
  EXPECT_EQ(shell.window("cloud-2")->inner, (host::PhysicalSize{420, 900}));
  EXPECT_TRUE(shell.window("cloud-2")->focused);
  EXPECT_EQ(shell.window("main")->inner, (host::PhysicalSize{1280, 800}));
}

TEST(WindowEvents, CloseHidesMainAndDestroysOthers) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  shell.app().state<DeepLinkState>().ready.set({0, 2});
  shell.backend().request_close("main");
  shell.backend().request_close("cloud-2");
  shell.pump();
  ASSERT_TRUE(shell.window("main"));
  EXPECT_FALSE(shell.window("main")->visible);
  EXPECT_FALSE(shell.window("cloud-2"));
  EXPECT_EQ(shell.app().state<DeepLinkState>().ready.get(), std::set<uint32_t>{0});
}

TEST(WindowEvents, FocusOfInstanceAndCallWindows) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  open_cloud_window(shell.app(), 2);
  shell.pump();
  shell.backend().focus("main", true);
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 0u);
  // The call window: shown, then focused, then another window takes the focus.
  ASSERT_TRUE(shell.app().get_window("call")->show().ok());
  shell.backend().resize("main", {1000, 700});
  shell.pump();
  ASSERT_TRUE(shell.app().set_menu_item_checked("mobile-view", false).ok());
  shell.backend().focus("call", true);
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 0u);
  EXPECT_FALSE(phone_checked(shell));  // focusing the call window changes nothing
  EXPECT_TRUE(shell.window("call")->visible);
  shell.backend().focus("call", false);
  shell.pump();
  EXPECT_FALSE(shell.window("call")->visible);
  shell.backend().focus("cloud-2", true);
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 2u);
  // Moving a window does nothing.
  shell.backend().move("cloud-2", {5, 5});
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 2u);
}

TEST(WindowEvents, CallWindowMadeAgainOnlyAfterAPrincipalChange) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  auto* old_call = shell.window("call");
  set_principal(shell.app(), 2);
  shell.pump();
  auto* call = shell.window("call");
  ASSERT_TRUE(call);
  EXPECT_NE(call, old_call);
  EXPECT_EQ(call->spec.data_directory, shell.local() / "cloud-2");
  EXPECT_FALSE(call->visible);
  EXPECT_FALSE(process_values().recreate_call_window.load());
  // Destroyed without a change of principal: not made again.
  ASSERT_TRUE(shell.app().get_window("call")->destroy().ok());
  shell.pump();
  EXPECT_FALSE(shell.window("call"));
}

}  // namespace
}  // namespace talvo
