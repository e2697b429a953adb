// The record's components as the API exposes them (host kinds, numeric port, segments,
// null versus empty query and fragment), bytes that are not UTF-8, and inputs far
// larger than real URLs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/url.hpp"

namespace {

using host::url::HostKind;

// host is nullopt when the URL has no host at all, and "" when its host is empty.
struct HostCase {
  const char* input;
  HostKind kind;
  std::optional<std::string> host;
};

TEST(UrlComponents, HostKinds) {
  const std::vector<HostCase> cases = {
      {"https://Example.COM/", HostKind::domain, "example.com"},
      {"https://b\xC3\xBC"
       "cher.de/",
       HostKind::domain, "xn--bcher-kva.de"},
      {"http://0x7f.1/", HostKind::ipv4, "127.0.0.1"},
      {"http://[0:0::1]/", HostKind::ipv6, "[::1]"},
      {"foo://H%41st/", HostKind::opaque, "H%41st"},
      {"foo:///x", HostKind::empty, ""},
      {"file:///etc", HostKind::empty, ""},
      {"file://localhost/etc", HostKind::empty, ""},
      {"file://server/share", HostKind::domain, "server"},
      {"mailto:a@b", HostKind::none, std::nullopt},
      {"foo:/x", HostKind::none, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    const auto url = host::url::parse(test.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host_kind(), test.kind);
    EXPECT_EQ(url->host(), test.host);
  }
}

// 080 equals http's default 80, and 443 is wss's default, so both report no port. foo has no
// default, so its 80 stays. 65536 is out of range and fails to parse. A thousand leading zeros
// still give 81.
TEST(UrlComponents, PortIsNumericAndNeverTheDefault) {
  EXPECT_EQ(host::url::parse("http://x:8080/")->port(), 8080);
  EXPECT_EQ(host::url::parse("http://x:080/")->port(), std::nullopt);
  EXPECT_EQ(host::url::parse("wss://x:443/")->port(), std::nullopt);
  EXPECT_EQ(host::url::parse("foo://x:80/")->port(), 80);
  EXPECT_EQ(host::url::parse("http://x:65535/")->port(), 65535);
  EXPECT_EQ(host::url::parse("http://x:0/")->port(), 0);
  EXPECT_FALSE(host::url::parse("http://x:65536/"));
  EXPECT_EQ(host::url::parse("http://x:" + std::string(1000, '0') + "81/")->port(), 81);
}

// "." is dropped and ".." removes "b". The %2F stays encoded inside its segment, and the trailing
// slash adds an empty last segment. In the file URL, "C|" becomes "C:" and the ".." steps cannot
// remove it. A mailto URL has an opaque path, so it has no segments and its pathname is the raw
// text.
TEST(UrlComponents, PathSegmentsAndOpaquePaths) {
  const auto hierarchical = host::url::parse("https://x/a/./b/../c%2F/");
  ASSERT_TRUE(hierarchical);
  EXPECT_FALSE(hierarchical->has_opaque_path());
  EXPECT_EQ(hierarchical->path_segments(), (std::vector<std::string>{"a", "c%2F", ""}));
  EXPECT_EQ(hierarchical->pathname(), "/a/c%2F/");

  const auto drive = host::url::parse("file:///C|/x/../../..");
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->path_segments(), (std::vector<std::string>{"C:", ""}));  // the drive letter stays

  const auto opaque = host::url::parse("mailto:Joe <joe@example.org>");
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(opaque->has_opaque_path());
  EXPECT_TRUE(opaque->path_segments().empty());
  EXPECT_EQ(opaque->pathname(), "Joe <joe@example.org>");
}

// search() and hash() give "" both when the part is absent and when it is empty. query(),
// fragment() and href tell the two apart.
TEST(UrlComponents, QueryAndFragmentDistinguishEmptyFromAbsent) {
  const auto none = host::url::parse("https://x/");
  EXPECT_EQ(none->query(), std::nullopt);
  EXPECT_EQ(none->fragment(), std::nullopt);
  const auto empty = host::url::parse("https://x/?#");
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(empty->fragment(), "");
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");
  EXPECT_EQ(empty->href(), "https://x/?#");
}

// Resolution builds a new URL and leaves the base's href unchanged. An empty input resolves to the
// base without its fragment. A relative input with a null base fails.
TEST(UrlComponents, RelativeResolutionKeepsTheBaseIntact) {
  const auto base = host::url::parse("https://u:p@x:81/a/b?q#f");
  ASSERT_TRUE(base);
  const auto resolved = host::url::parse("../c?r", &*base);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->href(), "https://u:p@x:81/c?r");
  EXPECT_EQ(base->href(), "https://u:p@x:81/a/b?q#f");
  EXPECT_EQ(host::url::parse("", &*base)->href(), "https://u:p@x:81/a/b?q");
  EXPECT_FALSE(host::url::parse("x", nullptr));
}

// A blob URL takes the origin of the URL it wraps, or "null" when the wrapped URL is a file URL or
// null. ws drops its default port 80.
TEST(UrlComponents, OriginOfBlobUrlsIsTheirWebOrigin) {
  EXPECT_EQ(host::url::parse("blob:https://x:8443/uuid")->origin(), "https://x:8443");
  EXPECT_EQ(host::url::parse("blob:file:///tmp/x")->origin(), "null");
  EXPECT_EQ(host::url::parse("blob:null/uuid")->origin(), "null");
  EXPECT_EQ(host::url::parse("file:///tmp/x")->origin(), "null");
  EXPECT_EQ(host::url::parse("ws://x:80/")->origin(), "ws://x");
}

// Each invalid sequence becomes U+FFFD, encoded as %EF%BF%BD. Here the path has two, the query one
// and the fragment three.
TEST(UrlComponents, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  const auto url = host::url::parse("https://x/\xFF\xC3?\xE2\x82#\xED\xA0\x80");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(host::url::parse("https://\xFF/"));  // U+FFFD is not allowed in a domain
}

// 200000 "a/../" pairs collapse to "/". 200000 "s/" segments give kCount+1 segments, the last one
// empty. Only the last @ ends the userinfo, and each earlier @ becomes %40, so 199999 of them make
// 3*199999 characters. All-f hex overflows IPv4 and fails, while zeros then 1 give 0.0.0.1. The
// opaque path's final space before "#" is encoded as %20, giving kCount-1+3 = kCount+2.
TEST(UrlComponents, VeryLargeInputsParseCompletely) {
  constexpr std::size_t kCount = 200000;
  std::string dots = "https://x/";
  for (std::size_t i = 0; i < kCount; ++i) dots += "a/../";
  EXPECT_EQ(host::url::parse(dots)->href(), "https://x/");

  std::string segments = "file:///";
  for (std::size_t i = 0; i < kCount; ++i) segments += "s/";
  EXPECT_EQ(host::url::parse(segments)->path_segments().size(), kCount + 1);

  const auto at_signs = host::url::parse("https://" + std::string(kCount, '@') + "x/");
  ASSERT_TRUE(at_signs);
  EXPECT_EQ(at_signs->username().size(), 3 * (kCount - 1));

  const std::string long_domain(kCount, 'a');
  EXPECT_EQ(host::url::parse("https://" + long_domain + "/")->hostname(), long_domain);
  EXPECT_FALSE(host::url::parse("https://0x" + std::string(kCount, 'f') + "/"));
  EXPECT_EQ(host::url::parse("https://0x" + std::string(kCount, '0') + "1/")->hostname(), "0.0.0.1");
  EXPECT_FALSE(host::url::parse("https://[" + std::string(kCount, ':') + "]/"));
  EXPECT_EQ(host::url::parse("foo:" + std::string(kCount, ' ') + "#")->pathname().size(), kCount + 2);
}

}  // namespace
