/*
 * Tests the deep-link parsers that turn a parsed URL into a sign-in request, a navigation target,
 * an OAuth or SSO return, or a startup action, along with the query and character-set helpers
 * beneath them. Each test is a table of link texts and expected results, fed through the helper
 * url so the parsers always receive an already parsed host::url::Url. An expected std::nullopt
 * means the link is refused. The tables pin down which parts compare case-sensitively, how
 * duplicate, empty and out-of-order query pairs are treated, and where the length limits fall.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/url.hpp"
#include "link_parsing.hpp"

namespace talvo {
namespace {

using Opt = std::optional<std::string>;

// Throws std::runtime_error on text the URL parser rejects, so a mistyped table entry stops the
// test with that text instead of being compared as if it were a refused link.
host::url::Url url(const std::string& text) {
  auto u = host::url::parse(text);
  if (!u) throw std::runtime_error("not a URL: " + text);
  return *u;
}

// The scheme may be any case ("TALVO" passes because the parser lowers it), but the host "auth"
// and the path "/login" must match exactly. The query must hold exactly one pair, named cloud. The
// cloud is returned lowered and without a leading "api.". A port, a slash, an empty label or a
// name that is only dots refuses the link, but a single trailing dot is kept. The secret comes
// from the fragment with its escapes left in, so "a b" returns as "a%20b" once the URL parser has
// escaped the space.
TEST(LinkParsing, SignInLinks) {
  struct Case {
    std::string text;
    // nullopt means the whole link is refused; otherwise the shown cloud and the raw secret.
    std::optional<ParsedAuthLink> expected;
  } cases[] = {
      {"talvo://auth/login?cloud=exemple.fr#secret=abc", ParsedAuthLink{"exemple.fr", "abc"}},
      {"TALVO://auth/login?cloud=exemple.fr#secret=abc", ParsedAuthLink{"exemple.fr", "abc"}},
      {"talvo://AUTH/login?cloud=exemple.fr#secret=abc", std::nullopt},
      // The shown form: a leading "api." is dropped, the default API host shows as its name.
      {"talvo://auth/login?cloud=api.exemple.fr#secret=abc", ParsedAuthLink{"exemple.fr", "abc"}},
      {"talvo://auth/login?cloud=api.talvo.app#secret=abc", ParsedAuthLink{"talvo.app", "abc"}},
      {"talvo://auth/login?cloud=exemple.fr%3A8443#secret=abc", std::nullopt},
      // A cloud that names no server: empty once shown, or only dots, or an empty label.
      {"talvo://auth/login?cloud=api.#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=API.#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=api..#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=API.API.#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=.#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=..#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=%2e%2e#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple..fr#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=.exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr.#secret=abc", ParsedAuthLink{"exemple.fr.", "abc"}},
      // Exactly one pair, and it is cloud; empty pieces around it are no pairs.
      {"talvo://auth/login?&&cloud=exemple.fr&#secret=abc", ParsedAuthLink{"exemple.fr", "abc"}},
      {"talvo://auth/login?cloud=exemple.fr&x=1#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr&cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/login?x=1&cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/login?host=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/login?#secret=abc", std::nullopt},
      {"talvo://auth/login#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=https%3A%2F%2Fexemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr/x#secret=abc", std::nullopt},
      // The secret: after "secret=", non-empty, without '=' or '&', percent-escapes kept.
      {"talvo://auth/login?cloud=exemple.fr#secret=", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#Secret=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#token=abc", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#secret=a=b", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#secret=a&b", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#secret=a%3Db%20c", ParsedAuthLink{"exemple.fr", "a%3Db%20c"}},
      {"talvo://auth/login?cloud=exemple.fr#secret=a b", ParsedAuthLink{"exemple.fr", "a%20b"}},
      {"talvo://auth/login?cloud=exemple.fr#secret=" + std::string(5000, 'x'),
       ParsedAuthLink{"exemple.fr", std::string(5000, 'x')}},
      // The path: exactly "/login".
      {"talvo://auth/login/?cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth/Login?cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth//login?cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://auth?cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo:auth/login?cloud=exemple.fr#secret=abc", std::nullopt},
      {"https://auth/login?cloud=exemple.fr#secret=abc", std::nullopt},
  };
  // Comparing std::optional<ParsedAuthLink> needs ParsedAuthLink to support ==. Streaming c.text
  // names the failing row.
  for (const auto& c : cases) EXPECT_EQ(parse_auth_link(url(c.text)), c.expected) << c.text;
}

// "new" becomes "home" followed by the remaining path, with empty segments collapsed ("new///text"
// gives "home/text"). "node" needs a path: a bare "node" fails, while "node/" gives "fiche:" with
// an empty id. Only the exact lowercase segment "conversation" followed by an id yields "conv:",
// and "conversation/c-9/more" still gives "conv:c-9". "docs" and "tasks" ignore their path, hosts
// compare case-sensitively, and query and fragment do not affect the target. For the cloud, only
// the first cloud pair counts.
TEST(LinkParsing, NavigationLinks) {
  struct Case {
    std::string text;
    // A missing target means the link fails.
    Opt target;  // nothing: the link fails
    // Defaults to nullopt so that rows without a cloud need only two fields.
    Opt cloud = std::nullopt;
  } cases[] = {
      {"talvo://new", "home"},
      {"talvo://new/", "home"},
      {"talvo://new/voice", "home/voice"},
      {"talvo://new///text", "home/text"},
      {"talvo://new/a/b", "home/a/b"},
      {"talvo://new?mode=x&other", "home"},
      {"talvo://NEW", std::nullopt},
      {"talvo:new", std::nullopt},
      {"talvo://node", std::nullopt},
      {"talvo://node/", "fiche:"},
      {"talvo://node/doc-1", "fiche:doc-1"},
      {"talvo://node/conversation", "fiche:conversation"},
      {"talvo://node/conversation/c-9", "conv:c-9"},
      {"talvo://node/note/k-2", "fiche:k-2"},
      {"talvo://node/Conversation/c-9", "fiche:c-9"},
      {"talvo://node/doc-1/", "fiche:"},
      {"talvo://node/conversation/c-9/more", "conv:c-9"},
      {"talvo://node/a%20b", "fiche:a%20b"},
      {"talvo://node/a b", "fiche:a%20b"},
      {"talvo://node/doc-1?x=1#frag", "fiche:doc-1"},
      {"talvo://docs", "docs"},
      {"talvo://docs/any/path", "docs"},
      {"talvo://tasks/x", "tasks"},
      {"talvo://Tasks", std::nullopt},
      {"talvo://settings", std::nullopt},
      {"talvo://auth/login?cloud=exemple.fr#secret=abc", std::nullopt},
      // The first cloud pair alone, in its shown form; one that names no host fails the link.
      {"talvo://tasks?cloud=api.exemple.fr", "tasks", "exemple.fr"},
      {"talvo://docs?x=1&cloud=b.fr&cloud=c.fr", "docs", "b.fr"},
      {"talvo://docs?cloud=b.fr&cloud=bad%20host", "docs", "b.fr"},
      {"talvo://node/conversation/c?cloud=B.fr", "conv:c", "b.fr"},
      {"talvo://tasks?cloud=", std::nullopt},
      {"talvo://tasks?cloud=bad%20host&cloud=b.fr", std::nullopt},
      {"talvo://tasks?cloud=h.fr:99", std::nullopt},
      {"talvo://tasks?cloud=api.", std::nullopt},
      {"talvo://docs?cloud=..", std::nullopt},
      {"talvo://new?cloud=%2E", std::nullopt},
      {"talvo://node/d?cloud=a..b", std::nullopt},
  };
  // A refused row is checked against nullopt alone, and any cloud it lists is ignored. An accepted
  // row builds the full ParsedNavLink from target and cloud.
  for (const auto& c : cases) {
    auto got = parse_nav_link(url(c.text));
    if (!c.target) {
      EXPECT_EQ(got, std::nullopt) << c.text;
      continue;
    }
    EXPECT_EQ(got, (ParsedNavLink{*c.target, c.cloud})) << c.text;
  }
}

// longest is the accepted maximum of 8192 characters, and one more character refuses the link. The
// first connection_result decides alone, wherever it sits: if it is empty or holds a bad character
// the link fails, even when a valid connect follows. Escapes are decoded before the check, so
// "a%2Db" passes as "a-b". Both "+" and "%2B" are refused: one decodes to a space and the other to
// '+'. connect takes only the exact lowercase values ok, denied, failed and invalid, and the first
// connect decides alone.
TEST(LinkParsing, OAuthReturns) {
  const std::string longest(8192, 'r');
  struct Case {
    std::string text;
    Opt expected;
  } cases[] = {
      {"talvo://oauth-return?connection_result=abc-DEF.9_z", "result:abc-DEF.9_z"},
      {"talvo://oauth-return?connection_result=" + longest, "result:" + longest},
      {"talvo://oauth-return?connection_result=" + longest + "r", std::nullopt},
      // The first connection_result decides alone, even when empty or bad.
      {"talvo://oauth-return?connection_result=&connect=ok", std::nullopt},
      {"talvo://oauth-return?connection_result=a~b&connect=ok", std::nullopt},
      {"talvo://oauth-return?connection_result=a&connection_result=b", "result:a"},
      {"talvo://oauth-return?connect=ok&connection_result=z", "result:z"},
      {"talvo://oauth-return?connection_result=a+b", std::nullopt},
      {"talvo://oauth-return?connection_result=a%2Bb", std::nullopt},
      {"talvo://oauth-return?connection_result=a%2Db", "result:a-b"},
      {"talvo://oauth-return?connect=ok", "ok"},
      {"talvo://oauth-return?connect=denied", "denied"},
      {"talvo://oauth-return?connect=failed", "failed"},
      {"talvo://oauth-return?connect=invalid", "invalid"},
      {"talvo://oauth-return?connect=OK", std::nullopt},
      {"talvo://oauth-return?connect=maybe&connect=ok", std::nullopt},
      {"talvo://oauth-return?connect", std::nullopt},
      {"talvo://oauth-return", std::nullopt},
      {"talvo://OAUTH-RETURN?connect=ok", std::nullopt},
      {"talvo://oauth-return/any/path?connect=ok#x", "ok"},
      {"talvo:oauth-return?connect=ok", std::nullopt},
  };
  // Only the first 80 characters are streamed, which keeps the 8193-character rows readable in
  // failure output.
  for (const auto& c : cases) EXPECT_EQ(parse_oauth_return(url(c.text)), c.expected) << c.text.substr(0, 80);
}

// The limit is 512 characters. sso_code wins over sso_error in either order, and the result is
// returned as "name=value". The code may contain '~', unlike an OAuth result. Error names must
// come from a fixed lowercase set, so "Refused" and "other" fail. The host compares
// case-sensitively.
TEST(LinkParsing, SsoReturns) {
  const std::string longest(512, 'c');
  struct Case {
    std::string text;
    Opt expected;
  } cases[] = {
      {"talvo://sso-return?sso_code=ab~C.d-_9", "sso_code=ab~C.d-_9"},
      {"talvo://sso-return?sso_code=" + longest, "sso_code=" + longest},
      {"talvo://sso-return?sso_code=" + longest + "c", std::nullopt},
      {"talvo://sso-return?sso_code=&sso_error=refused", std::nullopt},
      {"talvo://sso-return?sso_code=a/b&sso_error=refused", std::nullopt},
      {"talvo://sso-return?sso_code=a+b", std::nullopt},
      {"talvo://sso-return?sso_code=a&sso_error=refused", "sso_code=a"},
      {"talvo://sso-return?sso_error=refused&sso_code=a", "sso_code=a"},
      {"talvo://sso-return?sso_error=refused", "sso_error=refused"},
      {"talvo://sso-return?sso_error=cancelled", "sso_error=cancelled"},
      {"talvo://sso-return?sso_error=idp_error", "sso_error=idp_error"},
      {"talvo://sso-return?sso_error=wrong_tenant", "sso_error=wrong_tenant"},
      {"talvo://sso-return?sso_error=invitation_expired", "sso_error=invitation_expired"},
      {"talvo://sso-return?sso_error=Refused", std::nullopt},
      {"talvo://sso-return?sso_error=other", std::nullopt},
      {"talvo://sso-return", std::nullopt},
      {"talvo://SSO-return?sso_code=a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_sso_return(url(c.text)), c.expected) << c.text.substr(0, 80);
}

// A navigation link becomes a hash action on its target, but one that carries a cloud gives no
// action. An OAuth return that parse_oauth_return accepts always leads to the "outils" hash,
// whatever its result. An SSO return becomes an sso action holding the parser's "name=value" text.
// Sign-in links and unknown hosts give no action.
TEST(LinkParsing, StartupActions) {
  using K = StartupAction::Kind;
  struct Case {
    std::string text;
    std::optional<StartupAction> expected;
  } cases[] = {
      {"talvo://tasks", StartupAction{K::hash, "tasks"}},
      {"talvo://node/conversation/c", StartupAction{K::hash, "conv:c"}},
      {"talvo://tasks?cloud=b.fr", std::nullopt},
      {"talvo://oauth-return?connection_result=xyz", StartupAction{K::hash, "outils"}},
      {"talvo://oauth-return?connect=denied", StartupAction{K::hash, "outils"}},
      {"talvo://oauth-return?connect=nope", std::nullopt},
      {"talvo://sso-return?sso_error=refused", StartupAction{K::sso, "sso_error=refused"}},
      {"talvo://auth/login?cloud=exemple.fr#secret=abc", std::nullopt},
      {"talvo://elsewhere", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_startup_link(url(c.text)), c.expected) << c.text;
}

TEST(LinkParsing, QueryRulesAndCharacterSets) {
  // The first matching pair wins: "a=1&b=2&a=3" gives "1".
  EXPECT_EQ(query_param(url("talvo://x?a=1&b=2&a=3"), "a"), Opt("1"));
  // Both key and value are percent-decoded, and '+' becomes a space, so "%61=%31+2" is found under
  // "a" as "1 2".
  EXPECT_EQ(query_param(url("talvo://x?%61=%31+2&a=3"), "a"), Opt("1 2"));  // decoded key and value
  // A key with no '=' yields an empty value, not nullopt.
  EXPECT_EQ(query_param(url("talvo://x?a"), "a"), Opt(""));
  EXPECT_EQ(query_param(url("talvo://x?A=1"), "a"), std::nullopt);
  EXPECT_EQ(query_param(url("talvo://x"), "a"), std::nullopt);
  using Pair = std::pair<std::string, std::string>;
  // Returns the first pair named exactly "connect", together with its name.
  EXPECT_EQ(find_connect_param({{"x", "1"}, {"connect", "a"}, {"connect", "b"}}), Pair("connect", "a"));
  EXPECT_EQ(find_connect_param({{"Connect", "a"}}), std::nullopt);

  // Both character checks accept the empty string. Refusing an empty value is left to the parsers
  // above, as the empty connection_result and sso_code rows show.
  EXPECT_TRUE(is_result_text(""));
  EXPECT_TRUE(is_sso_code_text(""));
  EXPECT_TRUE(is_result_text("azAZ09-._"));
  EXPECT_FALSE(is_result_text("a~"));
  EXPECT_TRUE(is_sso_code_text("azAZ09-._~"));
  for (const std::string& bad :
       std::vector<std::string>{" ", "+", "/", "%", "=", "\xc3\xa9", std::string(1, '\0')}) {
    EXPECT_FALSE(is_result_text("a" + bad)) << bad;
    EXPECT_FALSE(is_sso_code_text("a" + bad)) << bad;
  }
}

}  // namespace
}  // namespace talvo
