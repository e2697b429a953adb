// Tables for the application/x-www-form-urlencoded parser and the URL pattern matcher.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/url.hpp"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One form-parsing case: the input and the name/value pairs expected from it, in order.
struct FormCase {
  std::string input;
  Pairs expected;
};

// The UTF-8 bytes of U+FFFD, the character each invalid sequence decodes to in the expected pairs.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The parser splits on '&' and skips empty pieces. The first '=' separates name from value, and a
// missing '=' gives an empty value. '+' turns into a space before percent-decoding, so %2B still
// yields '+'. Incomplete escapes stay literal, and duplicate names keep their order. After
// decoding, "%C3%28" yields U+FFFD then "(", because 0x28 cannot continue the C3 sequence.
TEST(FormUrlencoded, ParsesTable) {
  const std::vector<FormCase> cases = {
      {"", {}},
      {"a=b", {{"a", "b"}}},
      {"a=b&c=d", {{"a", "b"}, {"c", "d"}}},
      {"&&a=b&&", {{"a", "b"}}},
      {"a", {{"a", ""}}},
      {"=b", {{"", "b"}}},
      {"=", {{"", ""}}},
      {"a==b", {{"a", "=b"}}},
      {"a=b=c&;", {{"a", "b=c"}, {";", ""}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"a+b=c+d", {{"a b", "c d"}}},
      {"+", {{" ", ""}}},
      {"%2B=%26", {{"+", "&"}}},
      {"a%20b=%zz%", {{"a b", "%zz%"}}},
      {"%4=%4g", {{"%4", "%4g"}}},
      {"%00=%0A", {{std::string("\0", 1), "\n"}}},
      {"%C3%A9=%E2%82%AC", {{"\xC3\xA9", "\xE2\x82\xAC"}}},
      {"%F0%9F%98%80", {{"\xF0\x9F\x98\x80", ""}}},
      {"\xC3\xA9=\xC3\xBC", {{"\xC3\xA9", "\xC3\xBC"}}},
      // Bytes that are not UTF-8 after decoding: one U+FFFD per maximal invalid subpart.
      {"%FF=x", {{kReplacement, "x"}}},
      {"%C3=%E2%82", {{kReplacement, kReplacement}}},
      {"%C3%28", {{kReplacement + "(", ""}}},
      {"%ED%A0%80", {{kReplacement + kReplacement + kReplacement, ""}}},
      {"%F4%90%80%80", {{kReplacement + kReplacement + kReplacement + kReplacement, ""}}},
      {"\xFF=1", {{kReplacement, "1"}}},
      // A leading byte-order mark is kept ("UTF-8 decode without BOM").
      {"%EF%BB%BFa=1",
       {{"\xEF\xBB\xBF"
         "a",
         "1"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("input: " + test.input);
    EXPECT_EQ(host::url::parse_form_urlencoded(test.input), test.expected);
  }
}

// Only '%' followed by two hex digits is decoded, and decoding happens once. In "%%41", the first
// '%' has no hex after it, so the result is "%A". "%2541" gives "%41". '+' stays as it is, unlike
// in the form parser.
TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},     {"abc", "abc"},   {"%41%62%2f", "Ab/"}, {"%", "%"},
      {"%4", "%4"}, {"%%41", "%A"},   {"%g1%1g", "%g1%1g"}, {"%FF%00", std::string("\xFF\0", 2)},
      {"+", "+"},   {"%2541", "%41"},
  };
  // Structured bindings split each case into its input and the expected decoded bytes.
  for (const auto& [input, expected] : cases) EXPECT_EQ(host::url::percent_decode(input), expected) << input;
}

// One matching case: a pattern text, a URL text, and whether they should match.
struct PatternCase {
  const char* pattern;
  const char* url;
  bool expected;
};

TEST(UrlPattern, MatchesTable) {
  const std::vector<PatternCase> cases = {
      {"https://*", "https://x", true},
      {"https://*", "HTTPS://X", true},  // the parser lowers scheme and host
      {"https://*", "https://u:p@x.example/a/b?q=1#f", true},
      {"https://*", "https://x:443/", true},    // the default port is no port
      {"https://*", "https://x:8443/", false},  // a port left out means the default port
      {"https://*", "https://127.0.0.1/", true},
      {"https://*", "https://[::1]/", true},
      {"https://*", "http://x", false},
      {"https://*", "wss://x", false},
      {"https://*:*", "https://x:8443/", true},  // any port
      {"https://*:*", "https://x/", true},
      {"https://*:*", "https://u:p@x:1/a?q#f", true},
      {"http://*:*", "http://localhost:3000/", true},
      {"http://*:*", "https://x:8443/", false},
      {"https:*", "https://x/p", true},  // special: same as "https://*"
      {"HTTPS://*", "https://x", true},
      {"http://*", "http://x", true},
      {"http://*", "https://x", false},
      {"http://*", "ftp://x", false},
      {"file:*", "file:///etc", true},
      {"file://*", "file://host/share", true},
      {"mailto:*", "mailto:a@b.example", true},
      {"mailto:*", "MAILTO:A@B", true},
      {"mailto:*", "mailto:", true},
      {"mailto:*", "mailto://h/a", false},  // a non-special "scheme:*" requires no host
      {"mailto:*", "https://x", false},
      {"mailto://*", "mailto://h/a", true},
      {"mailto://*", "mailto:a@b", true},
      {"mailto://*", "mailto://h:25/a", false},
      {"MAILTO:*", "mailto:x", true},
      {"tel:*", "tel:+1-555-0100", true},
      {"tel:*", "https://x", false},
      {"maps:*", "maps:?q=x", true},
      {"maps:*", "geo:0,0", false},
      {"geo:*", "geo:0,0?q=a", true},
      {"geo:*", "geo:0,0#frag", true},
      {"sms:*", "sms:+1?body=hi", true},
      {"sms:*", "smsto:+1", false},
      {"javascript:*", "javascript:alert(1)", true},
      {"mailto:*", "javascript:alert(1)", false},
      {"https://*", "javascript:alert(1)", false},
      {"https://*", "blob:https://x/y", false},
      {"blob:*", "blob:https://x/y", true},
      {"a.b-c:*", "a.b-c:x", true},
      // Unsupported forms never match.
      {"https://*.example.com", "https://a.example.com", false},
      {"https://*:443", "https://x", false},
      {"https://*:*/*", "https://x:8443/", false},
      {"https://*/*", "https://x/", false},
      {"https://x", "https://x", false},
      {"web+app:*", "web+app:x", false},
      {"1ab:*", "https://x", false},
      {"*", "https://x", false},
      {":*", "https://x", false},
      {"", "https://x", false},
      {"https", "https://x", false},
      {"mailto:", "mailto:", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.pattern) + " vs " + test.url);
    // Each URL is parsed first, so the matcher sees a lowercased scheme and host and a default
    // port already removed.
    const auto url = host::url::parse(test.url);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(host::url::matches_url_pattern(test.pattern, *url), test.expected);
  }
}

}  // namespace
