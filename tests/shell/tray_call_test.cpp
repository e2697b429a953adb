// The tray, the call mode, the call window and the global shortcuts, on the headless backend.
#include <gtest/gtest.h>

#include "call_window.hpp"
#include "fixed_scripts.hpp"
#include "hooks.hpp"
#include "principal.hpp"
#include "shell_fixture.hpp"
#include "tray_menu.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using host::ButtonState;
using host::MouseButton;
using host::TrayEvent;
using host::TrayEventKind;
using testing::Shell;

// What the principal page's set_signed_in does for a signed-in user.
void sign_in(Shell& shell) {
  shell.app().state<TrayState>().signed_in = true;
  ASSERT_TRUE(shell.app().global_shortcuts().register_shortcut(kCallTextShortcut).ok());
  ASSERT_TRUE(shell.app().global_shortcuts().register_shortcut(kCallVoiceShortcut).ok());
}

bool checked(Shell& shell, const char* id) {
  return shell.app().menu_item_checked(id).value();
}

TEST(Tray, MenuIconAndCallWindowAtStart) {
  Shell shell;
  ASSERT_EQ(shell.backend().trays().size(), 1u);
  const auto& spec = shell.backend().trays()[0]->spec;
  EXPECT_EQ(spec.tooltip, "Talvo");
  EXPECT_FALSE(spec.menu_on_left_click);
  EXPECT_EQ((std::pair{spec.icon.width, spec.icon.height}), (std::pair{32u, 32u}));
  std::vector<std::string> shown;
  for (const auto& item : spec.menu->items)
    shown.push_back(item.kind == host::MenuKind::separator ? "—" : item.id + ":" + item.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"tray-call-text:Discussion texte",
                                             "tray-call-voice:Discussion vocale", "—", ":Action du clic", "—",
                                             "tray-show:Afficher Talvo", "—", "tray-quit:Quitter Talvo"}));
  EXPECT_EQ(spec.menu->items[0].accelerator, "alt+Space");
  EXPECT_EQ(spec.menu->items[1].accelerator, "shift+control+Space");
  EXPECT_EQ(spec.menu->items[3].children[0].text, "Texte");
  EXPECT_EQ(spec.menu->items[3].children[1].text, "Vocal");
  EXPECT_TRUE(checked(shell, "tray-text"));
  EXPECT_FALSE(checked(shell, "tray-voice"));

  auto* call = shell.window("call");
  ASSERT_TRUE(call);
  const host::WindowSpec& w = call->spec;
  EXPECT_EQ(w.page, "index.html#call");
  EXPECT_EQ(w.inner_size, (host::LogicalSize{680, 220}));
  EXPECT_TRUE(w.centered);
  EXPECT_FALSE(w.resizable || w.visible || w.decorations || w.drag_drop_handler);
  EXPECT_TRUE(w.transparent && w.always_on_top && w.skip_taskbar);
  EXPECT_EQ(w.additional_browser_args, shell.window("main")->spec.additional_browser_args);
  EXPECT_FALSE(w.data_directory);       // instance 0's web data
  EXPECT_TRUE(w.init_scripts.empty());  // no server known: the front's own fallback
  EXPECT_FALSE(call->visible);
}

TEST(Tray, CallModeFileAtStart) {
  struct Case {
    std::optional<std::string> file;
    bool voice;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{"voice\n", true}, Case{" voice ", true},
                        Case{"Voice", false}, Case{"text", false}, Case{"vocal", false}}) {
    testing::Files files;
    if (c.file) files["call-mode"] = *c.file;
    Shell shell(files);
    EXPECT_EQ(shell.app().state<TrayState>().voice.get(), c.voice) << c.file.value_or("(none)");
    EXPECT_EQ(checked(shell, "tray-voice"), c.voice);
    EXPECT_EQ(checked(shell, "tray-text"), !c.voice);
    EXPECT_EQ(shell.file("call-mode"), c.file);  // start-up writes nothing
  }
}

TEST(Tray, ChoosingTheModeChecksOneItemAndWritesTheFile) {
  Shell shell;
  ASSERT_TRUE(shell.backend().click_menu("tray-voice"));
  shell.pump();
  EXPECT_TRUE(checked(shell, "tray-voice"));
  EXPECT_FALSE(checked(shell, "tray-text"));
  EXPECT_EQ(shell.file("call-mode"), "voice");
  // The checked item chosen again: the click took the mark off, the shell puts it back.
  std::filesystem::remove(shell.roaming() / "call-mode");
  ASSERT_TRUE(shell.backend().click_menu("tray-voice"));
  shell.pump();
  EXPECT_TRUE(checked(shell, "tray-voice"));
  EXPECT_FALSE(checked(shell, "tray-text"));
  EXPECT_EQ(shell.file("call-mode"), "voice");
  ASSERT_TRUE(shell.backend().click_menu("tray-text"));
  shell.pump();
  EXPECT_EQ(shell.file("call-mode"), "text");
  EXPECT_FALSE(shell.app().state<TrayState>().voice.get());
}

TEST(Tray, ModeKeptInMemoryWhenTheFileCannotBeWritten) {
  Shell shell({}, [](auto&, host::headless::FakeEnvironment& env) {
    env.set_base_dir(host::DataDir::roaming, std::nullopt);
  });
  ASSERT_TRUE(shell.backend().click_menu("tray-voice"));
  shell.pump();
  EXPECT_TRUE(shell.app().state<TrayState>().voice.get());
  EXPECT_TRUE(checked(shell, "tray-voice"));
}

TEST(Tray, OnlyALeftReleaseOpensTheCall) {
  Shell shell;
  sign_in(shell);
  for (const TrayEvent& e : {TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::down},
                             TrayEvent{TrayEventKind::click, MouseButton::right, ButtonState::up},
                             TrayEvent{TrayEventKind::click, MouseButton::middle, ButtonState::up},
                             TrayEvent{TrayEventKind::double_click, MouseButton::left, ButtonState::up},
                             TrayEvent{TrayEventKind::enter, MouseButton::left, ButtonState::up},
                             TrayEvent{TrayEventKind::move, MouseButton::left, ButtonState::up},
                             TrayEvent{TrayEventKind::leave, MouseButton::left, ButtonState::up}}) {
    shell.backend().tray_event(e);
    shell.pump();
  }
  EXPECT_FALSE(shell.window("call")->visible);
  EXPECT_TRUE(shell.window("call")->evaluated.empty());

  shell.backend().tray_event(TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::up});
  shell.pump();
  auto* call = shell.window("call");
  EXPECT_TRUE(call->visible && call->focused);
  EXPECT_EQ(call->evaluated, std::vector<std::string>{show_call_js(false)});
  // Clicked again while visible: the script runs again and the window stays.
  shell.backend().tray_event(TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::up});
  shell.pump();
  EXPECT_TRUE(call->visible);
  EXPECT_EQ(call->evaluated.size(), 2u);
}

TEST(Tray, SignedOutClickShowsThePrincipalWindow) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}, {"principal", "3"}});
  ASSERT_TRUE(shell.window("cloud-3"));
  ASSERT_TRUE(shell.window("cloud-3")->spec.data_directory);
  EXPECT_EQ(shell.window("call")->spec.data_directory, shell.local() / "cloud-3");
  // The two pages share storage where each writes back its server: both start on the principal's.
  EXPECT_EQ(shell.window("call")->spec.init_scripts, shell.window("cloud-3")->spec.init_scripts);
  ASSERT_TRUE(shell.backend().window("cloud-3"));
  ASSERT_TRUE(shell.window("cloud-3"));
  // Closed by the user: the click opens it again.
  shell.backend().request_close("cloud-3");
  shell.pump();
  ASSERT_FALSE(shell.window("cloud-3"));
  shell.backend().tray_event(TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::up});
  shell.pump();
  auto* principal = shell.window("cloud-3");
  ASSERT_TRUE(principal);
  EXPECT_TRUE(principal->visible && principal->focused);
  EXPECT_FALSE(shell.window("call")->visible);
  EXPECT_TRUE(shell.window("call")->evaluated.empty());
}

// What a user reaches from the tray, signed out and signed in: the click and the two
// discussion items open the call window in their own mode once the principal page has
// reported a user, and the principal window before; "Afficher Talvo" brings the last active
// instance window forward. Each starts with every window hidden.
TEST(Tray, ClickAndMenuItemsFollowThePrincipalPagesReport) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> reports;  // pages' set_signed_in, in order
    std::function<void(Shell&)> act;
    const char* shown;                       // the one window shown and focused afterwards
    std::optional<std::string> call_script;  // what the call window's page was handed
  };
  const auto click = [](Shell& shell) {
    shell.backend().tray_event(TrayEvent{TrayEventKind::click, MouseButton::left, ButtonState::up});
  };
  const auto choose = [](const char* id) {
    return [id](Shell& shell) { ASSERT_TRUE(shell.backend().click_menu(id)) << id; };
  };
  const Case cases[] = {
      {"click, signed out", {}, click, "cloud-3", std::nullopt},
      {"click, the principal page reports no user", {{"cloud-3", false}}, click, "cloud-3", std::nullopt},
      {"click, a non-principal page signed in", {{"main", true}}, click, "cloud-3", std::nullopt},
      {"click, signed in", {{"cloud-3", true}}, click, "call", show_call_js(false)},
      {"click, signed in then out", {{"cloud-3", true}, {"cloud-3", false}}, click, "cloud-3", std::nullopt},
      {"text item, signed out", {}, choose("tray-call-text"), "cloud-3", std::nullopt},
      {"voice item, signed out", {}, choose("tray-call-voice"), "cloud-3", std::nullopt},
      {"text item, signed in", {{"cloud-3", true}}, choose("tray-call-text"), "call", show_call_js(false)},
      {"voice item, signed in", {{"cloud-3", true}}, choose("tray-call-voice"), "call", show_call_js(true)},
      {"show, last active main", {{"cloud-3", true}}, choose("tray-show"), "main", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Instance 3 is the principal; main is open beside it and was the last one used.
    Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}, {"principal", "3"}});
    open_cloud_window(shell.app(), 0);
    shell.pump();
    for (const auto& [label, signed_in] : c.reports) {
      ASSERT_TRUE(shell.backend().call(label, "set_signed_in", {{"signedIn", signed_in}}).ok);
    }
    for (const char* label : {"main", "cloud-3", "call"})
      ASSERT_TRUE(shell.app().get_window(label)->hide().ok());
    shell.pump();
    c.act(shell);
    shell.pump();
    for (const char* label : {"main", "cloud-3", "call"}) {
      const bool want = std::string(label) == c.shown;
      EXPECT_EQ(shell.window(label)->visible, want) << label;
      EXPECT_EQ(shell.window(label)->focused, want) << label;
    }
    const auto& handed = shell.window("call")->evaluated;
    EXPECT_EQ(handed, c.call_script ? std::vector<std::string>{*c.call_script} : std::vector<std::string>{});
  }
}

TEST(Shortcuts, PressToggleReleaseNothing) {
  Shell shell;
  auto& b = shell.backend();
  // Before a signed-in report the keys are not the program's.
  b.press_shortcut(kCallTextShortcut);
  shell.pump();
  EXPECT_FALSE(shell.window("call")->visible);
  sign_in(shell);
  auto* call = shell.window("call");
  b.press_shortcut(kCallTextShortcut, host::ShortcutState::released);
  shell.pump();
  EXPECT_FALSE(call->visible);
  b.press_shortcut(kCallTextShortcut);
  shell.pump();
  EXPECT_TRUE(call->visible);
  EXPECT_EQ(call->evaluated.back(), show_call_js(false));
  b.press_shortcut(kCallTextShortcut);
  shell.pump();
  EXPECT_FALSE(call->visible);
  // Shown for text, the voice keys hide it; pressed again they show it for voice.
  b.press_shortcut(kCallTextShortcut);
  b.press_shortcut(kCallVoiceShortcut);
  shell.pump();
  EXPECT_FALSE(call->visible);
  b.press_shortcut(kCallVoiceShortcut);
  shell.pump();
  EXPECT_TRUE(call->visible);
  EXPECT_EQ(call->evaluated.back(), show_call_js(true));
  EXPECT_EQ(call->evaluated.size(), 3u);
}

// The call window is a composer with no bar: the page gets its whole size, and the bar's
// keys typed into it reach its page, not the principal's (which takes them in its own).
TEST(CallWindow, NoMenuBarAndNoMenuKeys) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n2\tb.org\n"}});
  sign_in(shell);
  shell.backend().press_shortcut(kCallTextShortcut);
  shell.pump();
  auto* call = shell.window("call");
  auto* main = shell.window("main");
  ASSERT_TRUE(call->visible && call->focused);
  EXPECT_FALSE(shell.backend().shown_menu("call"));
  EXPECT_TRUE(shell.backend().shown_menu("main"));
  EXPECT_EQ(shell.app().get_window("call")->inner_size().value(), (host::PhysicalSize{680, 220}));
  const auto before = main->evaluated;
  for (const char* keys : {"Ctrl+R", "Ctrl+K", "Ctrl+N", "Ctrl+T", "Ctrl+Shift+I"})
    EXPECT_FALSE(shell.backend().type_accelerator("call", keys)) << keys;
  shell.pump();
  EXPECT_EQ(main->evaluated, before);
  EXPECT_FALSE(main->devtools_open || call->devtools_open);
  EXPECT_TRUE(call->visible);
  // A rebuilt bar (a new principal) passes it by, and the call window made again has none.
  set_principal(shell.app(), 2);
  shell.pump();
  ASSERT_TRUE(shell.window("call"));
  EXPECT_FALSE(shell.backend().shown_menu("call"));
  EXPECT_FALSE(shell.backend().type_accelerator("call", "Ctrl+R"));
  // The same keys in the principal's window act there.
  ASSERT_TRUE(shell.backend().type_accelerator("main", "Ctrl+R"));
  shell.pump();
  EXPECT_EQ(main->evaluated.back(), "location.reload()");
}

TEST(Shortcuts, OtherShortcutsAndAMissingCallWindowDoNothing) {
  Shell shell;
  sign_in(shell);
  on_global_shortcut(kCallTextShortcut, kCallVoiceShortcut, shell.app(),
                     host::Shortcut{host::modifiers::alt, "F4"}, host::ShortcutState::pressed);
  EXPECT_FALSE(shell.window("call")->visible);
  ASSERT_TRUE(shell.app().get_window("call")->destroy().ok());
  shell.pump();
  ASSERT_FALSE(shell.window("call"));
  shell.backend().press_shortcut(kCallTextShortcut);
  ASSERT_TRUE(shell.backend().click_menu("tray-call-voice"));
  shell.pump();
  EXPECT_FALSE(shell.window("call"));  // not made again without a change of principal
}

TEST(CallScript, ExactText) {
  EXPECT_EQ(
      show_call_js(true),
      "location.hash = '#call/voice';\n"
      "         if (window.__talvoSession !== localStorage.getItem('talvo.access')) location.reload();\n"
      "         else { document.querySelector('textarea[name=draft]')?.focus(); "
      "dispatchEvent(new Event('talvo-call-open')); }");
  EXPECT_TRUE(show_call_js(false).starts_with("location.hash = '#call';\n"));
}

TEST(Tray, ACorruptImageEndsSetup) {
  Shell shell;
  const std::vector<uint8_t> corrupt{0x89, 'P', 'N', 'G', 0, 1, 2};
  auto made = setup_tray(shell.app(), corrupt);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(shell.backend().trays().size(), 1u);
}

// A menu bar or tray icon that cannot be made ends start-up before any window opens.
TEST(Setup, MenuOrTrayFailureEndsStartUp) {
  for (const char* what : {"menu-install", "tray"}) {
    Shell shell({}, [what](host::headless::HeadlessBackend& b, auto&) { b.fail_next(what); });
    EXPECT_EQ(shell.environment().exit_code(), 101) << what;
    EXPECT_TRUE(shell.backend().all_windows().empty()) << what;
  }
}

// Without a notification area to reach, start-up goes on without the icon and says so in
// one line; the windows, the shortcuts and the call window serve as ever.
TEST(Setup, NoSessionBusStartsWithoutTheTray) {
  ::testing::internal::CaptureStderr();
  Shell shell({}, [](host::headless::HeadlessBackend& b, auto&) { b.fail_next("session-bus"); });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "tray: no session bus: the fake has none this time; running without a tray icon\n");
  EXPECT_FALSE(shell.environment().exit_code());
  EXPECT_TRUE(shell.backend().trays().empty());
  ASSERT_TRUE(shell.window("main") && shell.window("call"));
  EXPECT_TRUE(shell.backend().shown_menu("main"));
  // The call mode has no marks to set; the choice is still kept.
  set_call_mode(shell.app(), true);
  EXPECT_TRUE(shell.app().state<TrayState>().voice.get());
  EXPECT_EQ(shell.file("call-mode"), "voice");
  sign_in(shell);
  shell.backend().press_shortcut(kCallVoiceShortcut);
  shell.pump();
  EXPECT_TRUE(shell.window("call")->visible);
}

}  // namespace
}  // namespace talvo
