// Everything the shell hands an instance's page, route by route: at once to a page that has
// loaded, else kept for that page (the latest item) and handed over once it has, also when
// its window was closed and opened again meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "link_routing.hpp"
#include "page_scripts.hpp"
#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;
using Texts = std::vector<std::string>;

// Instance 3 is the principal, so its window is destroyed when it is closed (only "main"
// hides), and every route below ends in it.
const testing::Files kPrincipalThree{{"clouds", "0\ta.org\n3\tb.org\n"}, {"principal", "3"}};
const char* kLabel = "cloud-3";

struct Route {
  const char* name;
  // Hands the item to instance 3's page the way the user does.
  std::function<void(Shell&, const std::string&)> send;
  // What a page that is ready for it is handed.
  std::function<std::string(const std::string&)> script;
  // What a page that has just loaded is handed for a kept item, when that differs.
  std::function<std::string(const std::string&)> kept = nullptr;
  // An SSO return waits for the page to ask (take_sso_return) rather than for its load.
  bool page_asks = false;
};

void deliver(Shell& shell, const Texts& links) {
  handle_deep_link_urls(shell.app(), links);
}

const Route kRoutes[] = {
    {"sign-in link",
     [](Shell& shell, const std::string& secret) {
       deliver(shell, {"talvo://auth/login?cloud=b.org#secret=" + secret});
     },
     [](const std::string& secret) { return auth_link_js("b.org", secret); }},
    {"navigation link with an instance",
     [](Shell& shell, const std::string& target) { deliver(shell, {"talvo://" + target + "?cloud=b.org"}); },
     [](const std::string& target) { return set_hash_js(target); }},
    {"navigation link without an instance",
     [](Shell& shell, const std::string& target) { deliver(shell, {"talvo://" + target}); },
     [](const std::string& target) { return set_hash_js(target); }},
    {"message from the call window",
     [](Shell& shell, const std::string& text) {
       ASSERT_TRUE(shell.backend().call(kCallLabel, "send_from_call", {{"text", text}}).ok);
     },
     [](const std::string& text) { return dispatch_event_js("talvo-call", text); },
     // Its front takes it once it says its signed-in screen is up.
     [](const std::string& text) { return kept_call_js(text); }},
    {"SSO return",
     [](Shell& shell, const std::string& code) { deliver(shell, {"talvo://sso-return?sso_code=" + code}); },
     [](const std::string& code) { return dispatch_event_js("talvo-sso-return", "sso_code=" + code); },
     nullptr, true},
};

// The two items of each route: both forms every route accepts.
const std::string kFirst = "tasks";
const std::string kSecond = "docs";

Texts take_evaluated(Shell& shell) {
  auto* w = shell.window(kLabel);
  if (!w) return {};
  auto out = std::move(w->evaluated);
  w->evaluated.clear();
  return out;
}

// The scripts of a page load that are not the three every instance page gets.
Texts handed(const Texts& evaluated) {
  const Texts own{session_script(), avatar_script(), instance_report_script(3)};
  Texts out;
  for (const auto& s : evaluated)
    if (std::find(own.begin(), own.end(), s) == own.end()) out.push_back(s);
  return out;
}

// The page loads; an SSO return's page then asks for what waits for it. What it was handed:
// the scripts beyond its own, or the return it was given.
Texts load_page(Shell& shell, const Route& route) {
  shell.backend().load_page(kLabel);
  shell.pump();
  Texts got = handed(take_evaluated(shell));
  if (route.page_asks) {
    auto answer = shell.backend().call(kLabel, "take_sso_return");
    EXPECT_TRUE(answer.ok);
    if (answer.value.is_string()) got.push_back(answer.value.get<std::string>());
  }
  return got;
}

// What the page, having loaded, gets for an item that was kept for it.
std::string kept_form(const Route& route, const std::string& item) {
  if (route.page_asks) return "sso_code=" + item;
  return route.kept ? route.kept(item) : route.script(item);
}

TEST(PageDelivery, AReadyPageIsHandedTheItemAtOnce) {
  for (const auto& route : kRoutes) {
    Shell shell(kPrincipalThree);
    load_page(shell, route);
    route.send(shell, kFirst);
    shell.pump();
    EXPECT_EQ(take_evaluated(shell), Texts{route.script(kFirst)}) << route.name;
  }
}

TEST(PageDelivery, AnUnloadedPageGetsTheItemOnceItHasLoaded) {
  for (const auto& route : kRoutes) {
    Shell shell(kPrincipalThree);  // the principal's window is open, its page not loaded yet
    route.send(shell, kFirst);
    shell.pump();
    EXPECT_EQ(take_evaluated(shell), Texts{}) << route.name;
    EXPECT_EQ(load_page(shell, route), Texts{kept_form(route, kFirst)}) << route.name;
    // Handed over once: the next page of the window gets nothing more.
    EXPECT_EQ(load_page(shell, route), Texts{}) << route.name;
  }
}

TEST(PageDelivery, OfTwoItemsBeforeTheLoadTheLatestIsHandedOver) {
  for (const auto& route : kRoutes) {
    Shell shell(kPrincipalThree);
    route.send(shell, kFirst);
    route.send(shell, kSecond);
    shell.pump();
    EXPECT_EQ(take_evaluated(shell), Texts{}) << route.name;
    EXPECT_EQ(load_page(shell, route), Texts{kept_form(route, kSecond)}) << route.name;
  }
}

TEST(PageDelivery, AWindowClosedAndOpenedAgainKeepsTheItemForItsNewPage) {
  for (const auto& route : kRoutes) {
    Shell shell(kPrincipalThree);
    load_page(shell, route);
    shell.backend().request_close(kLabel);
    shell.pump();
    ASSERT_FALSE(shell.window(kLabel)) << route.name;
    // The route opens the window again; its new page has not loaded.
    route.send(shell, kFirst);
    shell.pump();
    ASSERT_TRUE(shell.window(kLabel)) << route.name;
    EXPECT_EQ(take_evaluated(shell), Texts{}) << route.name;
    EXPECT_EQ(load_page(shell, route), Texts{kept_form(route, kFirst)}) << route.name;
  }
}

TEST(PageDelivery, TheCallMessageIsHandedOverBeforeThePrincipalWindowShows) {
  Shell shell(kPrincipalThree);
  shell.backend().load_page(kLabel);
  shell.pump();
  ASSERT_TRUE(shell.app().get_window(kCallLabel)->show().ok());
  shell.pump();
  auto* w = shell.window(kLabel);
  w->operations.clear();
  ASSERT_TRUE(shell.backend().call(kCallLabel, "send_from_call", {{"text", "Bonjour"}}).ok);
  EXPECT_EQ(w->operations, (Texts{"eval", "show", "focus"}));
  EXPECT_FALSE(shell.window(kCallLabel)->visible);
}

}  // namespace
}  // namespace talvo
