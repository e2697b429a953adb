// Link routing on the headless backend: sign-in links, navigation links, start-up actions,
// OAuth and SSO returns, and second starts, as the user and the pages meet them.
#include <gtest/gtest.h>

#include <algorithm>

#include "hooks.hpp"
#include "link_routing.hpp"
#include "page_scripts.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using namespace std::chrono_literals;
using testing::Shell;
using Texts = std::vector<std::string>;

// Instance 0 on a.org (the principal), 3 on b.org.
const testing::Files kTwoInstances{{"clouds", "0\ta.org\n3\tapi.b.org\n"}, {"next", "4"}};
const char* kSignInB = "talvo://auth/login?cloud=b.org#secret=s3cret-b";
const char* kSignInNew = "talvo://auth/login?cloud=new.example#secret=s3cret-new";

DeepLinkState& links(Shell& shell) {
  return shell.app().state<DeepLinkState>();
}

// Evaluated scripts that the test has not looked at yet.
Texts take_evaluated(host::headless::WindowRecord* w) {
  if (!w) return {};
  auto out = std::move(w->evaluated);
  w->evaluated.clear();
  return out;
}

// The instance windows made so far; setup's hidden call window is not one.
size_t instance_windows(Shell& shell) {
  size_t count = 0;
  for (const auto* w : shell.backend().all_windows()) count += w->label != "call";
  return count;
}

bool evaluated(host::headless::WindowRecord* w, const std::string& script) {
  return w && std::find(w->evaluated.begin(), w->evaluated.end(), script) != w->evaluated.end();
}

void deliver(Shell& shell, const Texts& texts) {
  handle_deep_link_urls(shell.app(), texts);
  shell.pump();
}

// The principal page has finished its first load (the listener now acts at once).
void load_principal(Shell& shell, const std::string& label = "main") {
  shell.backend().load_page(label);
  shell.pump();
}

TEST(SignInLinks, OnlyTheSignInLinkOfADeliveryIsActedOn) {
  for (const Texts& delivery : {Texts{"talvo://docs?cloud=b.org", kSignInB}, Texts{kSignInB, "talvo://tasks"},
                                Texts{"talvo://oauth-return?connect=ok", "nonsense", kSignInB}}) {
    Shell shell(kTwoInstances);
    load_principal(shell);
    deliver(shell, delivery);
    EXPECT_TRUE(shell.backend().pending_dialogs().empty());
    EXPECT_EQ(links(shell).pending_auth_links.get(),
              (std::map<uint32_t, ParsedAuthLink>{{3, ParsedAuthLink{"b.org", "s3cret-b"}}}));
    EXPECT_TRUE(links(shell).pending_targets.get().empty());
    EXPECT_FALSE(links(shell).startup.get());
    for (const auto& w : shell.backend().all_windows())
      for (const auto& script : w->evaluated) EXPECT_EQ(script.find("location.hash"), std::string::npos);
  }
}

TEST(SignInLinks, AListedInstanceIsSignedInWithoutAQuestionAndNothingWritten) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  deliver(shell, {kSignInB});
  EXPECT_TRUE(shell.backend().dialogs().empty());
  auto* w = shell.window("cloud-3");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->focused);
  EXPECT_EQ(process_values().last_active.load(), 3u);
  // The page has not loaded: the script waits for it, and runs once.
  EXPECT_TRUE(take_evaluated(w).empty());
  shell.backend().load_page("cloud-3");
  shell.pump();
  EXPECT_TRUE(evaluated(w, auth_link_js("b.org", "s3cret-b")));
  take_evaluated(w);
  // Once loaded, a second link runs at once.
  deliver(shell, {"talvo://auth/login?cloud=b.org#secret=again"});
  EXPECT_EQ(take_evaluated(w), Texts{auth_link_js("b.org", "again")});
  EXPECT_EQ(shell.clouds(), (CloudList{{{0, "a.org"}, {3, "api.b.org"}}, 4, 0}));
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n3\tapi.b.org\n");
  EXPECT_EQ(shell.file("next"), "4");
}

TEST(SignInLinks, AnUnknownInstanceIsAddedOnceConfirmed) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  deliver(shell, {kSignInNew});
  ASSERT_EQ(shell.backend().dialogs().size(), 1u);
  const auto& dialog = shell.backend().dialogs()[0].dialog;
  EXPECT_EQ(dialog.title, "Confirmer l\u2019instance");
  EXPECT_EQ(
      dialog.message,
      "Le lien vise une instance inconnue : new.example. L\u2019ajouter et lui transmettre le secret de "
      "connexion ?");
  EXPECT_EQ(dialog.ok_cancel, (std::pair<std::string, std::string>{"Configurer et continuer", "Annuler"}));
  EXPECT_EQ(dialog.kind, host::DialogKind::info);
  // Nothing happens before the answer.
  EXPECT_FALSE(shell.window("cloud-4"));
  EXPECT_EQ(shell.file("next"), "4");
  EXPECT_FALSE(shell.menu_text("cloud-open:4"));

  shell.backend().answer_dialog(0, true);
  shell.pump();
  // The Instances menu lists it at once, before its page reports anything.
  EXPECT_EQ(shell.menu_text("cloud-open:4"), "new.example");
  EXPECT_EQ(shell.clouds(), (CloudList{{{0, "a.org"}, {3, "api.b.org"}, {4, "new.example"}}, 5, 0}));
  EXPECT_EQ(shell.file("next"), "5");
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n3\tapi.b.org\n4\tnew.example\n");
  auto* w = shell.window("cloud-4");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title, "Talvo \u2014 new.example");
  EXPECT_TRUE(w->focused);
  EXPECT_EQ(process_values().last_active.load(), 4u);
  EXPECT_TRUE(take_evaluated(w).empty());
  shell.backend().load_page("cloud-4");
  shell.pump();
  EXPECT_TRUE(evaluated(w, auth_link_js("new.example", "s3cret-new")));
  // The secret reaches no file.
  for (const auto& name : {"clouds", "next", "principal"})
    EXPECT_EQ(shell.file(name).value_or("").find("s3cret"), std::string::npos) << name;
}

TEST(SignInLinks, ACloudThatNamesNoServerIsNoLink) {
  // Once an entry for such a host was written, later links matched it without a question.
  for (const char* cloud : {"api.", ".", "..", "%2e%2e", "api..", "api.api."}) {
    Shell shell(kTwoInstances);
    load_principal(shell);
    deliver(shell, {std::string("talvo://auth/login?cloud=") + cloud + "#secret=s3cret"});
    deliver(shell, {std::string("talvo://docs?cloud=") + cloud});
    EXPECT_TRUE(shell.backend().dialogs().empty()) << cloud;
    EXPECT_EQ(instance_windows(shell), 1u) << cloud;
    EXPECT_TRUE(links(shell).pending_auth_links.get().empty()) << cloud;
    EXPECT_EQ(shell.clouds(), (CloudList{{{0, "a.org"}, {3, "api.b.org"}}, 4, 0})) << cloud;
    EXPECT_EQ(shell.file("clouds"), "0\ta.org\n3\tapi.b.org\n") << cloud;
    EXPECT_FALSE(evaluated(shell.window("main"), set_hash_js("docs"))) << cloud;
  }
}

TEST(SignInLinks, CancellingDropsTheLink) {
  Shell shell(kTwoInstances);
  deliver(shell, {kSignInNew});
  ASSERT_EQ(shell.backend().pending_dialogs().size(), 1u);
  shell.backend().answer_dialog(0, false);
  shell.pump();
  EXPECT_EQ(shell.clouds(), (CloudList{{{0, "a.org"}, {3, "api.b.org"}}, 4, 0}));
  EXPECT_EQ(shell.file("next"), "4");
  EXPECT_EQ(shell.file("clouds"), "0\ta.org\n3\tapi.b.org\n");
  EXPECT_EQ(instance_windows(shell), 1u);
  EXPECT_TRUE(links(shell).pending_auth_links.get().empty());
  EXPECT_EQ(process_values().last_active.load(), 0u);
}

TEST(SignInLinks, OfTwoLinksBeforeThePageLoadsOnlyTheLaterRuns) {
  Shell shell(kTwoInstances);
  deliver(shell, {"talvo://auth/login?cloud=b.org#secret=first"});
  deliver(shell, {"talvo://auth/login?cloud=b.org#secret=second"});
  shell.backend().load_page("cloud-3");
  shell.pump();
  auto* w = shell.window("cloud-3");
  EXPECT_TRUE(evaluated(w, auth_link_js("b.org", "second")));
  EXPECT_FALSE(evaluated(w, auth_link_js("b.org", "first")));
}

TEST(NavigationLinks, ToUnlistedLoadedAndNotYetLoadedInstances) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  take_evaluated(shell.window("main"));
  // Unlisted: nothing opens, nothing is kept.
  deliver(shell, {"talvo://tasks?cloud=elsewhere.org"});
  EXPECT_EQ(instance_windows(shell), 1u);
  EXPECT_TRUE(links(shell).pending_targets.get().empty());
  EXPECT_TRUE(take_evaluated(shell.window("main")).empty());
  // Not yet loaded: the target waits for the page.
  deliver(shell, {"talvo://node/conversation/c-1?cloud=b.org"});
  auto* w = shell.window("cloud-3");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->focused);
  EXPECT_TRUE(take_evaluated(w).empty());
  deliver(shell, {"talvo://docs?cloud=b.org"});  // replaces the waiting target
  shell.backend().load_page("cloud-3");
  shell.pump();
  EXPECT_TRUE(evaluated(w, set_hash_js("docs")));
  EXPECT_FALSE(evaluated(w, set_hash_js("conv:c-1")));
  take_evaluated(w);
  // Loaded: the route changes at once; the principal's own window is left alone.
  deliver(shell, {"talvo://new/voice?cloud=api.b.org"});
  EXPECT_EQ(take_evaluated(w), Texts{set_hash_js("home/voice")});
  EXPECT_TRUE(take_evaluated(shell.window("main")).empty());
}

TEST(NavigationLinks, LinksWithoutInstanceGoToThePrincipalOnceLoaded) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  take_evaluated(shell.window("main"));
  deliver(shell, {"talvo://elsewhere", "talvo://node/k-7"});
  EXPECT_EQ(take_evaluated(shell.window("main")), Texts{set_hash_js("fiche:k-7")});
  EXPECT_FALSE(links(shell).startup.get());
  // A link no form accepts does nothing at all.
  const int shown = shell.window("main")->shown;
  deliver(shell, {"talvo://elsewhere", "talvo:tasks", "mailto:x@y"});
  EXPECT_EQ(shell.window("main")->shown, shown);
  EXPECT_TRUE(take_evaluated(shell.window("main")).empty());
}

TEST(StartupActions, KeptUntilThePrincipalLoadsAndReplacedByLaterLinks) {
  Shell shell(kTwoInstances);
  deliver(shell, {"talvo://tasks"});
  EXPECT_EQ(links(shell).startup.get(), (StartupAction{StartupAction::Kind::hash, "tasks"}));
  deliver(shell, {"talvo://oauth-return?connection_result=r-1"});
  EXPECT_EQ(links(shell).startup.get(), (StartupAction{StartupAction::Kind::hash, "outils"}));
  deliver(shell, {"talvo://sso-return?sso_code=c0de"});
  EXPECT_EQ(links(shell).startup.get(), (StartupAction{StartupAction::Kind::sso, "sso_code=c0de"}));
  EXPECT_TRUE(take_evaluated(shell.window("main")).empty());
  // Only the SSO return is left for the page, which collects it when it asks.
  load_principal(shell);
  auto scripts = take_evaluated(shell.window("main"));
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                          [](const std::string& s) { return s.find("location.hash") != std::string::npos; }),
            0);
  EXPECT_EQ(shell.backend().call("main", "take_sso_return").value, "sso_code=c0de");
}

TEST(StartupActions, TheLinksTheProgramStartedWith) {
  // A further window opened by a link comes in front of the principal's, which setup
  // opened first, and is the last active one.
  struct Case {
    Texts args;
    std::optional<StartupAction> action;
    const char* opened;  // a further window the links open
  } cases[] = {
      {{"talvo://tasks"}, StartupAction{StartupAction::Kind::hash, "tasks"}, nullptr},
      {{"talvo://tasks", "talvo://docs"}, StartupAction{StartupAction::Kind::hash, "tasks"}, nullptr},
      {{"talvo://tasks?cloud=b.org"}, std::nullopt, "cloud-3"},
      {{"talvo://docs", kSignInB}, std::nullopt, "cloud-3"},
      {{"--flag", "https://a.org/"}, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    Texts argv{"/usr/bin/talvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Shell shell(kTwoInstances, [&](auto&, auto& env) { env.set_process(argv, "/"); });
    EXPECT_EQ(links(shell).startup.get(), c.action) << c.args[0];
    EXPECT_EQ(shell.window("cloud-3") != nullptr, c.opened != nullptr) << c.args[0];
    const char* front = c.opened ? c.opened : "main";
    EXPECT_TRUE(shell.window(front)->focused) << c.args[0];
    EXPECT_EQ(process_values().last_active.load(), c.opened ? 3u : 0u) << c.args[0];
    if (c.action) {
      load_principal(shell);
      EXPECT_TRUE(evaluated(shell.window("main"), set_hash_js(c.action->value)));
    }
  }
}

TEST(OAuthReturns, DeliveredWithin600SecondsToTheWindowThatAsked) {
  for (auto [wait, delivered] : {std::pair{599s, true}, std::pair{600s, false}}) {
    Shell shell(kTwoInstances);
    load_principal(shell);
    open_cloud_window(shell.app(), 3);
    shell.pump();
    ASSERT_TRUE(shell.backend().call("cloud-3", "open_oauth", {{"url", "https://idp.example/a"}}).ok);
    auto* w = shell.window("cloud-3");
    take_evaluated(w);
    host::ignore_failure(shell.app().get_window("main")->set_focus());
    const int shown = w->shown;
    shell.environment().fake_clock().advance(wait);
    deliver(shell, {"talvo://oauth-return?connection_result=r-9"});
    EXPECT_EQ(take_evaluated(w),
              delivered ? Texts{dispatch_event_js("talvo-oauth-return", "result:r-9")} : Texts{})
        << wait.count();
    EXPECT_EQ(w->shown, shown + (delivered ? 1 : 0)) << wait.count();
    EXPECT_EQ(w->focused, delivered) << wait.count();
    // The consent is taken either way: a second return finds nothing.
    EXPECT_FALSE(links(shell).pending_oauth.get());
  }
}

TEST(OAuthReturns, AClosedStartingWindowBringsThePrincipalForwardWithoutTheEvent) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  ASSERT_TRUE(shell.backend().call("cloud-3", "open_oauth", {{"url", "https://idp.example/a"}}).ok);
  shell.backend().request_close("cloud-3");
  shell.pump();
  ASSERT_FALSE(shell.window("cloud-3"));
  auto* main = shell.window("main");
  take_evaluated(main);
  const int shown = main->shown;
  deliver(shell, {"talvo://oauth-return?connect=ok"});
  EXPECT_TRUE(take_evaluated(main).empty());
  EXPECT_GT(main->shown, shown);
  EXPECT_TRUE(main->focused);
  // With nothing pending, a return is dropped and nothing comes forward.
  const int after = main->shown;
  deliver(shell, {"talvo://oauth-return?connect=ok"});
  EXPECT_EQ(main->shown, after);
}

TEST(SsoReturns, ToAReadyAndANotReadyPrincipal) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  auto* main = shell.window("main");
  take_evaluated(main);
  // Not ready: kept, and a second return replaces the first.
  deliver(shell, {"talvo://sso-return?sso_error=refused"});
  deliver(shell, {"talvo://sso-return?sso_code=abc"});
  EXPECT_TRUE(take_evaluated(main).empty());
  EXPECT_TRUE(main->focused);
  EXPECT_EQ(shell.backend().call("main", "take_sso_return").value, "sso_code=abc");
  // Ready since it asked: raised at once.
  deliver(shell, {"talvo://sso-return?sso_error=cancelled"});
  EXPECT_EQ(take_evaluated(main), Texts{dispatch_event_js("talvo-sso-return", "sso_error=cancelled")});
  EXPECT_FALSE(links(shell).sso.get().pending);
}

TEST(SsoReturns, GoToTheWindowThatOpenedTheConsent) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  open_cloud_window(shell.app(), 3);
  shell.backend().load_page("cloud-3");
  shell.pump();
  ASSERT_TRUE(shell.backend().call("cloud-3", "open_oauth", {{"url", "https://idp.example/sso"}}).ok);
  ASSERT_TRUE(shell.backend().call("cloud-3", "take_sso_return").ok);
  auto* w = shell.window("cloud-3");
  take_evaluated(w);
  take_evaluated(shell.window("main"));
  deliver(shell, {"talvo://sso-return?sso_code=abc"});
  EXPECT_EQ(take_evaluated(w), Texts{dispatch_event_js("talvo-sso-return", "sso_code=abc")});
  EXPECT_TRUE(take_evaluated(shell.window("main")).empty());
}

TEST(LastActive, SetByInstanceRoutesOnly) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  navigate_cloud(shell.app(), "b.org", "docs");
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 3u);
  // A route to the principal sets nothing itself; its window then gains the focus, which
  // the window events count.
  navigate_principal(shell.app(), "tasks");
  shell.pump();
  EXPECT_TRUE(shell.window("main")->focused);
  EXPECT_EQ(process_values().last_active.load(), 0u);
  process_values().last_active.store(0);
  apply_auth_link(shell.app(), ParsedAuthLink{"b.org", "x"});
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 3u);
  // An unlisted instance changes nothing.
  navigate_cloud(shell.app(), "nowhere.org", "docs");
  shell.pump();
  EXPECT_EQ(process_values().last_active.load(), 3u);
}

TEST(SecondStart, LinksAndWindowsBroughtForward) {
  // A sign-in link for an unknown instance: routing it asks, and touches no window.
  const std::string link = "talvo://auth/login?cloud=new.example#secret=x";
  struct Case {
    const char* name;
    Texts args;    // after the program's path
    bool routed;   // the confirmation shows
    bool forward;  // the last active window (main) comes forward
  } cases[] = {
      {"no argument", {}, false, true},
      {"two arguments", {link, "x"}, false, true},
      {"a link", {link}, true, false},
      {"capitals in the scheme", {"TALVO://auth/login?cloud=new.example#secret=x"}, true, true},
      {"no // after the scheme", {"talvo:auth/login?cloud=new.example#secret=x"}, false, true},
      {"another scheme", {"https://new.example/"}, false, true},
      {"plain text", {"bonjour"}, false, true},
      {"a link no form accepts", {"talvo://elsewhere"}, false, false},
  };
  for (const auto& c : cases) {
    Shell shell(kTwoInstances);
    load_principal(shell);
    auto* main = shell.window("main");
    const int shown = main->shown;
    Texts args{"/usr/bin/talvo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    handle_second_instance(shell.app(), args, "/tmp");
    shell.pump();
    EXPECT_EQ(shell.backend().pending_dialogs().size(), c.routed ? 1u : 0u) << c.name;
    EXPECT_EQ(main->shown > shown, c.forward) << c.name;
    EXPECT_EQ(instance_windows(shell), 1u) << c.name;
  }
}

TEST(SecondStart, TheLastActiveWindowOrElseThePrincipal) {
  Shell shell(kTwoInstances);
  load_principal(shell);
  navigate_cloud(shell.app(), "b.org", "docs");
  shell.pump();
  // The user moves to another program: the last active window loses the focus.
  shell.backend().focus("cloud-3", false);
  shell.pump();
  handle_second_instance(shell.app(), {"/usr/bin/talvo"}, "/");
  shell.pump();
  EXPECT_TRUE(shell.window("cloud-3")->focused);
  // Its window closed: the principal's comes forward.
  shell.backend().request_close("cloud-3");
  shell.pump();
  shell.window("main")->focused = false;
  handle_second_instance(shell.app(), {"/usr/bin/talvo"}, "/");
  shell.pump();
  EXPECT_TRUE(shell.window("main")->focused);
}

}  // namespace
}  // namespace talvo
