// The page-load hook on the headless backend: ready marks, injected scripts, and what was
// kept waiting for a page delivered once.
#include <gtest/gtest.h>

#include "page_scripts.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using Kind = host::PageLoadEvent::Kind;
using testing::Shell;

const testing::Files kTwoInstances{{"clouds", "0\ta.org\n3\tb.org\n"}};

// The three scripts every instance page is handed on a load, in this order; tests append whatever
// else they expect after them, so order matters in every comparison.
std::vector<std::string> instance_scripts(uint32_t index) {
  return {session_script(), avatar_script(), instance_report_script(index)};
}

// Reached directly so tests can plant pending items, startup actions and ready labels, and read
// the ready marks back, without going through a link.
DeepLinkState& links(Shell& shell) {
  return shell.app().state<DeepLinkState>();
}

// Evaluated scripts that the test has not looked at yet.
std::vector<std::string> take_evaluated(host::headless::WindowRecord* w) {
  // A moved-from vector is valid but unspecified, so it is cleared explicitly; the next call then
  // sees only scripts evaluated since this one. The window must exist.
  auto out = std::move(w->evaluated);
  w->evaluated.clear();
  return out;
}

TEST(PageLoad, StartedAndFinishedMarkAnInstanceReady) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  // "cloud-3" is planted twice so the started event below shows that every copy of the label is
  // removed, not just the first.
  links(shell).sso.with([](SsoPart& s) { s.ready_labels = {"cloud-3", "main", "cloud-3"}; });
  shell.backend().page_load("cloud-3", Kind::finished);
  shell.pump();
  // The finished load marks instance 3 ready, taking its number from the "cloud-3" label.
  EXPECT_EQ(links(shell).ready.get(), (std::set<uint32_t>{3}));
  // A started navigation takes the mark and the label back even if it never finishes.
  shell.backend().page_load("cloud-3", Kind::started);
  shell.pump();
  EXPECT_TRUE(links(shell).ready.get().empty());
  EXPECT_EQ(links(shell).sso.get().ready_labels, (std::vector<std::string>{"main"}));
  // Across the finished and started events the page was handed its three instance scripts just
  // once.
  EXPECT_EQ(take_evaluated(shell.window("cloud-3")), instance_scripts(3));
}

TEST(PageLoad, CallWindowGetsOnlyItsStatementAndOtherLabelsNothing) {
  Shell shell;  // setup makes the call window
  ASSERT_TRUE(shell.window(kCallLabel));
  ASSERT_TRUE(shell.app().window_builder("stray", "index.html").build().ok());
  shell.pump();
  // Both kinds go to both labels, so neither window can be missed by only one kind.
  for (auto kind : {Kind::started, Kind::finished}) {
    shell.backend().page_load("call", kind);
    shell.backend().page_load("stray", kind);
  }
  shell.pump();
  // The call window's one script puts the stored access token in a global; it is evaluated once
  // across both events and none of the instance scripts follow it.
  EXPECT_EQ(shell.window("call")->evaluated,
            (std::vector<std::string>{"window.__talvoSession = localStorage.getItem('talvo.access');"}));
  EXPECT_TRUE(shell.window("stray")->evaluated.empty());
  EXPECT_TRUE(links(shell).ready.get().empty());
}

TEST(PageLoad, PendingItemsReachTheirInstanceOnceAndTheStartupActionOnlyThePrincipal) {
  Shell shell(kTwoInstances);
  open_cloud_window(shell.app(), 3);
  shell.pump();
  auto& l = links(shell);
  // With no principal file the principal here is instance 0, whose window is "main"; the action
  // must survive cloud-3's load.
  l.startup.set(StartupAction{StartupAction::Kind::hash, "docs"});
  l.pending_auth_links.with([](auto& m) {
    m[3] = ParsedAuthLink{"b.org", "s3cret-for-three"};
    // Instance 5 has no window; its entry checks that a load takes only its own instance's items.
    m[5] = ParsedAuthLink{"c.org", "other"};
  });
  l.pending_targets.with([](auto& m) { m[3] = "tasks"; });

  shell.backend().load_page("cloud-3");
  shell.pump();
  auto expected = instance_scripts(3);
  // The kept sign-in link comes before the kept navigation target.
  expected.push_back(auth_link_js("b.org", "s3cret-for-three"));
  expected.push_back(set_hash_js("tasks"));
  EXPECT_EQ(take_evaluated(shell.window("cloud-3")), expected);
  EXPECT_FALSE(l.principal_loaded.load());
  EXPECT_TRUE(l.startup.get());  // not the principal's page: the action waits
  EXPECT_EQ(l.pending_auth_links.get().count(5), 1u);

  // Consumed: the next load of the same instance gets only its three scripts.
  shell.backend().load_page("cloud-3");
  shell.pump();
  EXPECT_EQ(take_evaluated(shell.window("cloud-3")), instance_scripts(3));

  // Loading the principal's page hands it the startup action as a hash script and sets
  // principal_loaded; a second load gets only the three scripts.
  shell.backend().load_page("main");
  shell.pump();
  expected = instance_scripts(0);
  expected.push_back(set_hash_js("docs"));
  EXPECT_EQ(take_evaluated(shell.window("main")), expected);
  EXPECT_TRUE(l.principal_loaded.load());
  EXPECT_FALSE(l.startup.get());
  shell.backend().load_page("main");
  shell.pump();
  EXPECT_EQ(take_evaluated(shell.window("main")), instance_scripts(0));
}

TEST(PageLoad, StartupSsoReturnWaitsForAPageNotYetReady) {
  Shell shell;
  auto& l = links(shell);
  l.startup.set(StartupAction{StartupAction::Kind::sso, "sso_code=abc"});
  shell.backend().load_page("main");
  shell.pump();
  EXPECT_EQ(take_evaluated(shell.window("main")), instance_scripts(0));
  // The main page is not among the SSO ready labels, so the return is parked as a pair of window
  // label and query rather than raised.
  ASSERT_TRUE(l.sso.get().pending);
  EXPECT_EQ(*l.sso.get().pending, (std::pair<std::string, std::string>{"main", "sso_code=abc"}));
  // The page asks for it: handed out once, then none.
  auto first = shell.backend().call("main", "take_sso_return");
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.value, "sso_code=abc");
  // Once taken, the parked return is gone and a second ask answers JSON null.
  EXPECT_EQ(shell.backend().call("main", "take_sso_return").value, nullptr);
}

TEST(PageLoad, StartupSsoReturnIsRaisedInAReadyPage) {
  Shell shell;
  auto& l = links(shell);
  l.sso.with([](SsoPart& s) { s.ready_labels = {"main"}; });
  l.startup.set(StartupAction{StartupAction::Kind::sso, "sso_error=refused"});
  // Only a finished event is sent, with no started one, so the planted "main" label stays and the
  // page counts as ready; the return is raised at once and nothing is parked.
  shell.backend().page_load("main", Kind::finished);
  shell.pump();
  auto expected = instance_scripts(0);
  expected.push_back(dispatch_event_js("talvo-sso-return", "sso_error=refused"));
  EXPECT_EQ(take_evaluated(shell.window("main")), expected);
  EXPECT_FALSE(l.sso.get().pending);
}

TEST(PageLoad, NonPrincipalInstanceNeverGetsTheStartupAction) {
  // The principal file makes instance 3 the principal, so "main" is an ordinary instance page here
  // and the startup action must wait for cloud-3.
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}, {"principal", "3"}});
  open_cloud_window(shell.app(), 0);
  shell.pump();
  links(shell).startup.set(StartupAction{StartupAction::Kind::hash, "home"});
  shell.backend().load_page("main");
  shell.pump();
  EXPECT_EQ(take_evaluated(shell.window("main")), instance_scripts(0));
  EXPECT_FALSE(links(shell).principal_loaded.load());
  shell.backend().load_page("cloud-3");
  shell.pump();
  auto expected = instance_scripts(3);
  expected.push_back(set_hash_js("home"));
  EXPECT_EQ(take_evaluated(shell.window("cloud-3")), expected);
}

}  // namespace
}  // namespace talvo
