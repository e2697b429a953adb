// The nine page commands as pages call them, on the headless backend.
#include <gtest/gtest.h>

#include <chrono>

#include "hooks.hpp"
#include "page_commands.hpp"
#include "page_scripts.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using testing::Shell;

const testing::Files kTwoInstances{{"clouds", "0\ta.org\n3\tb.org\n"}};

// Setup makes the call window hidden; shown here as the user would have it.
void open_call_window(Shell& shell) {
  auto call = shell.app().get_window(kCallLabel);
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->show().ok());
  shell.pump();
}

TEST(Commands, UnknownNamesAreNotHandled) {
  Shell shell;
  for (const char* name : {"nope", "Learn_cloud", "learn_cloud ", "LEARN_CLOUD"}) {
    auto a = shell.backend().call("main", name, json::object());
    EXPECT_FALSE(a.ok) << name;
    EXPECT_EQ(a.value, std::string("command ") + name + " not found");
  }
}

TEST(Commands, ArgumentsOfTheWrongShapeAreRejectedByTheArgumentCheck) {
  Shell shell;
  struct Case {
    const char* command;
    json args;
  };
  const Case cases[] = {
      {"learn_cloud", {{"index", -1}, {"server", "x.org"}}},
      {"learn_cloud", {{"index", 4294967296ull}, {"server", "x.org"}}},
      {"learn_cloud", {{"index", 1.5}, {"server", "x.org"}}},
      {"learn_cloud", {{"index", 1.0}, {"server", "x.org"}}},
      {"learn_cloud", {{"index", "1"}, {"server", "x.org"}}},
      {"learn_cloud", {{"server", "x.org"}}},
      {"learn_cloud", {{"index", 1}, {"server", nullptr}}},
      {"learn_cloud", json::array({1, "x.org"})},
      {"open_oauth", json::object()},
      {"open_oauth", {{"url", 5}}},
      {"set_signed_in", {{"signed_in", true}}},
      {"set_signed_in", {{"signedIn", 1}}},
      {"send_from_call", {{"text", json::array()}}},
      {"set_avatar_icon", {{"face", 7}}},
      {"auth_link_dialog", {{"message", "m"}}},
      {"auth_link_dialog", {{"message", "m"}, {"ask", "true"}}},
  };
  for (const auto& c : cases) {
    auto a = shell.backend().call("main", c.command, c.args);
    EXPECT_FALSE(a.ok) << c.command << " " << c.args.dump();
    EXPECT_TRUE(
        a.value.get<std::string>().starts_with(std::string("invalid args for command ") + c.command + ": "))
        << a.value.dump();
  }
  EXPECT_TRUE(shell.backend().pending_dialogs().empty());
  EXPECT_EQ(shell.clouds().clouds.size(), 0u);
  // Both ends of the range pass.
  EXPECT_TRUE(shell.backend().call("main", "learn_cloud", {{"index", 0}, {"server", "x.org"}}).ok);
  EXPECT_TRUE(
      shell.backend().call("main", "learn_cloud", {{"index", 4294967295ull}, {"server", "y.org"}}).ok);
}

TEST(OpenOAuth, OnlyHttpsAddressesAreOpenedAsWritten) {
  Shell shell;
  for (const char* url : {"http://idp.example/x", "not a url", "", "ftp://idp.example/", "httpss://x"}) {
    auto a = shell.backend().call("main", "open_oauth", {{"url", url}});
    EXPECT_FALSE(a.ok) << url;
    EXPECT_EQ(a.value, kOAuthAddressRefused);
  }
  EXPECT_TRUE(shell.backend().opened_urls().empty());
  auto a = shell.backend().call("main", "open_oauth", {{"url", "HTTPS://IdP.example/Auth?x=1"}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, nullptr);
  EXPECT_EQ(shell.backend().opened_urls(), (std::vector<std::string>{"HTTPS://IdP.example/Auth?x=1"}));
  auto pending = shell.app().state<DeepLinkState>().pending_oauth.get();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->label, "main");
}

TEST(OpenOAuth, AnotherWindowWaitsSixHundredSecondsOrForACancel) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  auto& clock = shell.environment().fake_clock();
  auto open = [&](const char* label, const char* url) {
    return shell.backend().call(label, "open_oauth", {{"url", url}});
  };
  ASSERT_TRUE(open("main", "https://a/1").ok);
  clock.advance(599s);
  auto refused = open("cloud-3", "https://b/1");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, kOAuthBusyElsewhere);
  // The window that waits may open again at any time, and starts the 600 s again.
  ASSERT_TRUE(open("main", "https://a/2").ok);
  clock.advance(599s);
  EXPECT_FALSE(open("cloud-3", "https://b/2").ok);
  clock.advance(1s);
  ASSERT_TRUE(open("cloud-3", "https://b/3").ok);
  EXPECT_EQ(shell.app().state<DeepLinkState>().pending_oauth.get()->label, "cloud-3");
  EXPECT_FALSE(open("main", "https://a/3").ok);
  // A cancel from any window clears it.
  EXPECT_EQ(shell.backend().call("main", "cancel_oauth_wait").value, nullptr);
  EXPECT_FALSE(shell.app().state<DeepLinkState>().pending_oauth.get());
  ASSERT_TRUE(open("main", "https://a/4").ok);
  EXPECT_EQ(shell.backend().opened_urls(),
            (std::vector<std::string>{"https://a/1", "https://a/2", "https://b/3", "https://a/4"}));
}

TEST(OpenOAuth, AFailedOpenLeavesTheRecordAndGivesTheOpenersText) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  ASSERT_TRUE(shell.backend().call("main", "open_oauth", {{"url", "https://a/1"}}).ok);
  const auto before = shell.app().state<DeepLinkState>().pending_oauth.get()->since;
  shell.environment().fake_clock().advance(700s);
  shell.backend().fail_next("open-url");
  auto a = shell.backend().call("cloud-3", "open_oauth", {{"url", "https://b/1"}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, "no application can open https://b/1");
  auto pending = shell.app().state<DeepLinkState>().pending_oauth.get();
  EXPECT_EQ(pending->label, "main");
  EXPECT_EQ(pending->since, before);
}

TEST(OpenOAuth, WaitRuleCountsWholeSecondsAndNoBackwardTime) {
  const auto t = std::chrono::steady_clock::time_point{} + 1000s;
  EXPECT_FALSE(oauth_wait_over(t, t + 599s));
  EXPECT_FALSE(oauth_wait_over(t, t + 599'999ms));
  EXPECT_TRUE(oauth_wait_over(t, t + 600s));
  EXPECT_FALSE(oauth_wait_over(t, t - 10'000s));
}

TEST(LearnCloud, TheHostIsCleaned) {
  struct Case {
    const char* server;
    const char* host;
  };
  const Case cases[] = {
      {"  https://https://api.x.org//  ", "api.x.org"},
      {"http://x.org/", "x.org"},
      {"https://http://x.org", "x.org"},
      {"\u00a0x.org\n", "x.org"},
      {"http://https://x.org", "https://x.org"},
      {"X.Org", "X.Org"},
      {"   ", ""},
      {"https:///", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(learned_host(c.server), c.host) << c.server;
}

TEST(LearnCloud, RecordsTheHostWritesTheFilesAndRetitles) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}, {"next", "4"}});
  open_cloud_window(shell.app(), 3);
  shell.pump();
  auto learn = [&](uint32_t index, const char* server) {
    auto a = shell.backend().call("main", "learn_cloud", {{"index", index}, {"server", server}});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.value, nullptr);
  };
  // Nothing to learn: nothing changes, not even a title the window has meanwhile.
  ASSERT_TRUE(shell.app().get_window("cloud-3")->set_title("Talvo \u2014 ailleurs").ok());
  const int installs = shell.backend().menu_installs();
  learn(0, "  ");
  learn(3, " https://b.org/ ");  // the same host byte for byte
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n3\tb.org\n");
  EXPECT_EQ(shell.file("next"), "4");
  EXPECT_EQ(shell.window("cloud-3")->title, "Talvo \u2014 ailleurs");
  EXPECT_EQ(shell.backend().menu_installs(), installs);

  // A new host for a known index moves the entry to the end; the Instances menu shows it.
  std::filesystem::remove(shell.roaming() / "next");
  learn(0, "https://c.org/");
  EXPECT_EQ(shell.clouds(), (CloudList{{{3, "b.org"}, {0, "c.org"}}, 4, 0}));
  EXPECT_EQ(shell.file("clouds"), "3\tb.org\n0\tc.org\n");
  EXPECT_FALSE(shell.file("next"));  // below next: not written again
  EXPECT_EQ(shell.window("main")->title, "Talvo \u2014 c.org");
  EXPECT_EQ(shell.backend().menu_installs(), installs + 1);
  EXPECT_EQ(shell.menu_text("cloud-open:0"), "c.org");

  // Twice the same: the second call writes nothing.
  std::filesystem::remove(shell.roaming() / "clouds");
  learn(0, "c.org");
  EXPECT_FALSE(shell.file("clouds"));

  // At or above next, next grows past it; a window that is not open is left alone.
  learn(9, "d.org");
  EXPECT_EQ(shell.file("next"), "10");
  EXPECT_EQ(shell.menu_text("cloud-open:9"), "d.org");
  EXPECT_EQ(shell.file("clouds"), "3\tb.org\n0\tc.org\n9\td.org\n");
  EXPECT_EQ(shell.clouds().next, 10u);
  EXPECT_FALSE(shell.window("cloud-9"));
}

TEST(LearnCloud, AHostThatNamesNoServerIsRefusedAndNothingWritten) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n"}, {"next", "4"}});
  const std::string clouds = *shell.file("clouds");
  const int menus = shell.backend().menu_installs();
  // A line feed or tab would make two instances of the file's one line at the next start.
  for (const char* server : {"a.org\n7\tevil.org", "a.org\tb", "a b.org", " https://a\u00a0b.org/ ",
                             "a\x01.org", ".", "https://../", "api.", "http://a..b/", "a\u2028b"}) {
    for (uint32_t index : {0u, 7u}) {
      auto a = shell.backend().call("main", "learn_cloud", {{"index", index}, {"server", server}});
      EXPECT_FALSE(a.ok) << server;
      EXPECT_EQ(a.value, kServerRefused) << server;
    }
  }
  EXPECT_EQ(shell.clouds(), (CloudList{{{0, "a.org"}}, 4, 0}));
  EXPECT_EQ(shell.file("clouds"), clouds);
  EXPECT_EQ(shell.file("next"), "4");
  EXPECT_EQ(shell.window("main")->title, "Talvo \u2014 a.org");
  EXPECT_EQ(shell.backend().menu_installs(), menus);
}

TEST(LearnCloud, TheLastIndexLeavesNextAtTheMaximum) {
  Shell shell;
  ASSERT_TRUE(
      shell.backend().call("main", "learn_cloud", {{"index", 4294967295ull}, {"server", "z.org"}}).ok);
  EXPECT_EQ(shell.clouds().next, 4294967295u);
  EXPECT_EQ(shell.file("next"), "4294967295");
}

TEST(SetSignedIn, OnlyThePrincipalWindowCounts) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  open_call_window(shell);
  const std::set<std::string> both{kCallTextShortcut.to_string(), kCallVoiceShortcut.to_string()};
  auto say = [&](const char* label, bool v) {
    auto a = shell.backend().call(label, "set_signed_in", {{"signedIn", v}});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.value, nullptr);
  };
  say("cloud-3", true);
  EXPECT_TRUE(shell.backend().registered_shortcuts().empty());
  say("main", true);
  say("main", true);  // the second registration fails and changes nothing
  EXPECT_EQ(shell.backend().registered_shortcuts(), both);
  say("cloud-3", false);
  say("call", false);
  EXPECT_EQ(shell.backend().registered_shortcuts(), both);
  EXPECT_TRUE(shell.window("call")->visible);
  say("main", false);
  EXPECT_TRUE(shell.backend().registered_shortcuts().empty());
  EXPECT_FALSE(shell.window("call")->visible);
  say("main", false);  // nothing left to unregister
  EXPECT_TRUE(shell.backend().registered_shortcuts().empty());
}

TEST(SendFromCall, OpensThePrincipalRaisesTheMessageAndHidesTheCallWindow) {
  Shell shell;
  open_call_window(shell);
  ASSERT_TRUE(shell.app().get_window("main")->destroy().ok());
  shell.pump();
  EXPECT_FALSE(shell.window("main"));
  auto a = shell.backend().call("call", "send_from_call", {{"text", "Bonjour \"toi\"\n"}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, nullptr);
  auto* main = shell.window("main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
  EXPECT_FALSE(shell.window("call")->visible);
  // The new window's page has not loaded: the message waits for it, and then for its front.
  EXPECT_TRUE(main->evaluated.empty());
  shell.backend().load_page("main");
  shell.pump();
  ASSERT_FALSE(main->evaluated.empty());
  EXPECT_EQ(main->evaluated.back(), kept_call_js("Bonjour \"toi\"\n"));
}

TEST(SetAvatarIcon, TheNamedFaceBecomesTheCallersIcon) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  for (const char* face :
       {"avatar-00", "avatar-08", "Avatar-01", "AVATAR-07", "7", "avatar-1", "avatar-011", ""}) {
    EXPECT_TRUE(shell.backend().call("cloud-3", "set_avatar_icon", {{"face", face}}).ok);
    EXPECT_FALSE(shell.window("cloud-3")->icon) << face;
  }
  std::set<std::vector<uint8_t>> seen;
  for (int i = 1; i <= 7; ++i) {
    const std::string face = "avatar-0" + std::to_string(i);
    EXPECT_EQ(shell.backend().call("cloud-3", "set_avatar_icon", {{"face", face}}).value, nullptr);
    const auto& icon = shell.window("cloud-3")->icon;
    ASSERT_TRUE(icon) << face;
    EXPECT_EQ(icon->width, 256u);
    EXPECT_EQ(icon->height, 256u);
    size_t transparent = 0;
    for (size_t p = 3; p < icon->rgba.size(); p += 4) transparent += icon->rgba[p] == 0;
    // The first six are opaque; the seventh has transparency.
    EXPECT_EQ(transparent > 0, i == 7) << face;
    seen.insert(icon->rgba);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_FALSE(shell.window("main")->icon);
}

TEST(TakeSsoReturn, HandsOutOnceAndOnlyToItsWindow) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  auto& sso = shell.app().state<DeepLinkState>().sso;
  sso.with([](SsoPart& s) { s.pending.emplace("cloud-3", "sso_code=xyz"); });
  EXPECT_EQ(shell.backend().call("main", "take_sso_return").value, nullptr);
  EXPECT_TRUE(sso.get().pending);
  EXPECT_EQ(shell.backend().call("cloud-3", "take_sso_return").value, "sso_code=xyz");
  EXPECT_EQ(shell.backend().call("cloud-3", "take_sso_return").value, nullptr);
  EXPECT_EQ(sso.get().ready_labels, (std::vector<std::string>{"main", "cloud-3"}));
}

TEST(AuthLinkDialog, AsksWithTwoButtonsOrTellsWithOne) {
  Shell shell;
  struct Case {
    bool ask;
    bool first_button;
  };
  for (auto c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    const size_t index = shell.backend().dialogs().size();
    auto answer =
        shell.backend().invoke("main", "auth_link_dialog", {{"message", "Continuer ?"}, {"ask", c.ask}});
    shell.pump();
    ASSERT_EQ(shell.backend().pending_dialogs().size(), 1u);
    const auto& d = shell.backend().dialogs().at(index).dialog;
    EXPECT_EQ(d.title, "Lien de connexion");
    EXPECT_EQ(d.message, "Continuer ?");
    EXPECT_EQ(d.kind, host::DialogKind::info);
    if (c.ask) {
      EXPECT_EQ(d.ok_cancel, (std::optional<std::pair<std::string, std::string>>{{"Continuer", "Annuler"}}));
    } else {
      EXPECT_FALSE(d.ok_cancel);
    }
    EXPECT_FALSE(answer->done);
    shell.backend().answer_dialog(index, c.first_button);
    shell.pump();
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->value, c.first_button);
  }
}

TEST(AuthLinkDialog, SeveralWaitAtOnce) {
  Shell shell;
  auto a = shell.backend().invoke("main", "auth_link_dialog", {{"message", "un"}, {"ask", true}});
  auto b = shell.backend().invoke("main", "auth_link_dialog", {{"message", "deux"}, {"ask", true}});
  shell.pump();
  ASSERT_EQ(shell.backend().pending_dialogs().size(), 2u);
  const bool a_first = shell.backend().dialogs()[0].dialog.message == "un";
  shell.backend().answer_dialog(a_first ? 1 : 0, false);
  shell.pump();
  EXPECT_TRUE(b->done);
  EXPECT_EQ(b->value, false);
  EXPECT_FALSE(a->done);
  shell.backend().answer_dialog(a_first ? 0 : 1, true);
  shell.pump();
  EXPECT_EQ(a->value, true);
}

TEST(ToggleMobileView, AnswersNull) {
  Shell shell;
  auto a = shell.backend().call("main", "toggle_mobile_view");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, nullptr);
}

}  // namespace
}  // namespace talvo
