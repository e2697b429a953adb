/*
 * Pins down the rules for the clouds file of numbered instances and the helpers around it. Covered
 * are parsing tab-separated lines, choosing the next and the principal index, dropping and
 * deduplicating records, and serialising them back. Also covered are deciding which text names a
 * server and how it is shown and normalised, mapping window labels to indexes, and building the
 * JSON string literal, title and script given to a window. The parse, next and principal rules
 * meet in load_cloud_list, where a skipped line still reserves its index.
 */
#include <gtest/gtest.h>

#include "instance_list.hpp"
#include "json_literal.hpp"
#include "page_scripts.hpp"
#include "server_names.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using Records = std::vector<InstanceRecord>;

// A line is an index, a tab, then the server. The index is decimal digits with at most one leading
// plus and no space or minus, up to 4294967295, so 4294967296 is refused. Each bad line is skipped
// on its own and the rest are kept in order.
TEST(CloudsFile, LoadingRules) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    Records expected;
  } cases[] = {
      {"absent", std::nullopt, {}},
      {"empty", "", {}},
      {"CR LF, plus sign, no final LF", "1\th\r\n+2\tb", {{1, "h"}, {2, "b"}}},
      {"bad indexes skipped one by one",
       " 1\ta\n-1\tb\n+\tc\n\td\n4294967296\te\nnotab\n7\tok\n",
       {{7, "ok"}}},
      {"largest index", "4294967295\tmax\n", {{4294967295u, "max"}}},
      // A server that names none gives no instance: empty or only dots, empty once shown,
      // or with a tab, space or control character inside (a CR kept by the line rule).
      {"servers that name none",
       "1\t\n2\t.\n3\t..\n4\tapi.\n5\tb\tc\n6\ta b\n7\tx\x01y\n8\ta..b\n9\tok\n",
       {{9, "ok"}}},
      {"a CR on a last line without LF stays, and is refused", "2\tok\n3\tx\r", {{2, "ok"}}},
      {"only one CR before LF is dropped", "3\tx\r\n4\ty\r\r\n", {{3, "x"}}},
      {"two plus signs", "++2\tx\n", {}},
      {"repeats are all kept", "1\ta\n1\tb\n2\ta\n", {{1, "a"}, {1, "b"}, {2, "a"}}},
      {"an empty line between", "1\ta\n\n2\tb\n", {{1, "a"}, {2, "b"}}},
  };
  // Only one CR before each LF is removed. A CR that remains sits inside the server as a control
  // character, and that makes the line refused.
  for (const auto& c : cases) EXPECT_EQ(parse_clouds(c.content), c.expected) << c.name;
}

TEST(CloudsFile, NextAndPrincipal) {
  // The highest index here is 9, so the floor for the next index is 10.
  const Records nine{{9, "a"}, {2, "b"}};
  struct NextCase {
    std::optional<std::string> file;
    uint32_t expected;
  } next_cases[] = {
      {std::nullopt, 10}, {" 7\r\n", 10}, {"12", 12}, {"abc", 10},     {"\u00a012\u3000", 12},
      {"+11", 11},        {"-20", 10},    {"", 10},   {"\u200b12", 10}};  // U+200B is no white space
  // The file's number is trimmed of white space, including U+00A0 and U+3000, and counts only at
  // or above the floor. For example, " 7\r\n" reads 7, which is below 10, so the result is 10;
  // "12" gives 12; unreadable or negative text gives 10.
  for (const auto& c : next_cases)
    EXPECT_EQ(compute_next(nine, c.file), c.expected) << c.file.value_or("(none)");
  // An empty list gives 1, which leaves 0, the index whose label is main.
  EXPECT_EQ(compute_next({}, std::nullopt), 1u);
  EXPECT_EQ(compute_next({{4294967295u, "x"}}, std::nullopt), 4294967295u);  // never wraps

  struct PrincipalCase {
    std::optional<std::string> file;
    uint32_t expected;
  } principal_cases[] = {{"0", 0}, {"x", 0}, {"5", 0}, {"2", 2}, {" 9\n", 9}, {std::nullopt, 0}};
  // The principal must be an index among the records, read with the same trimming. 5 is not among
  // them, so it gives 0, while 2 and 9 are kept.
  for (const auto& c : principal_cases)
    EXPECT_EQ(compute_principal(nine, c.file), c.expected) << c.file.value_or("(none)");
}

TEST(CloudsFile, ASkippedLineKeepsItsIndexTaken) {
  // Its window's web data may still be on disk: no later instance gets the index.
  const CloudList list = load_cloud_list("7\t..\n2\tb.org\n", std::nullopt, "7");
  // next is 8, one past the skipped 7, yet the last field is 0, because the file names 7 and no
  // kept record has that index.
  EXPECT_EQ(list, (CloudList{{{2, "b.org"}}, 8, 0}));
}

TEST(CloudsFile, SerialisesLinesWithoutEscaping) {
  // No records give an empty text, not a lone newline.
  EXPECT_EQ(serialize_instances({}), "");
  // Each record becomes index, tab, server and newline with nothing escaped, so a tab inside a
  // server is written out as it is.
  EXPECT_EQ(serialize_instances({{0, "api.example.com"}, {12, "a\tb"}}), "0\tapi.example.com\n12\ta\tb\n");
  Records r{{1, "a"}, {2, "b"}, {1, "c"}};
  // Every record with the index is removed, not only the first.
  drop_cloud_index(r, 1);
  EXPECT_EQ(r, (Records{{2, "b"}}));
  Records d{{1, "a"}, {2, "a"}, {3, "b"}, {4, "a"}};
  // A record goes only when its host equals that of the record just before it. 2 follows 1 with
  // host a and goes, while 4 follows 3 with host b and stays.
  dedup_clouds_by_host(d);
  EXPECT_EQ(d, (Records{{1, "a"}, {3, "b"}, {4, "a"}}));
}

TEST(CloudsFile, NextIndexNeverReachesTheLast) {
  CloudList list;
  list.next = 4294967294u;
  // The current value is handed out and next moves up by one, to 4294967295.
  EXPECT_EQ(take_next_index(list), 4294967294u);
  EXPECT_EQ(list.next, 4294967295u);
  // At 4294967295 nothing is handed out and next stays put, so the largest index is never given to
  // an instance.
  EXPECT_EQ(take_next_index(list), std::nullopt);
  EXPECT_EQ(list.next, 4294967295u);
}

TEST(Hosts, DisplayHost) {
  EXPECT_EQ(display_host("api.talvo.app"), "talvo.app");  // the default API host's display name
  EXPECT_EQ(display_host("api.example.com"), "example.com");
  // Only a lowercase api. prefix is removed, matched byte for byte, and what remains may be empty.
  EXPECT_EQ(display_host("api."), "");
  EXPECT_EQ(display_host("API.example.com"), "API.example.com");
  EXPECT_EQ(display_host("API.TALVO.APP"), "API.TALVO.APP");  // the default host matched byte for byte
  // Without the dot nothing matches, so the text is unchanged.
  EXPECT_EQ(display_host("api"), "api");
  EXPECT_EQ(display_host("example.com"), "example.com");
}

// A server must be non-empty and have no empty label between dots, except for one trailing dot. It
// must not show as empty, and it may hold no white space or control character, ASCII or not.
// Letter case is kept.
TEST(Hosts, NamesServer) {
  struct Case {
    std::string server;
    bool names;
  } cases[] = {
      {"example.com", true},
      {"Example.COM", true},  // stored as learned: the letter case stays
      {"example.com.", true},
      {"api.example.com", true},
      {"192.168.0.1", true},
      {"[::1]", true},
      {"a", true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {"api.", false},  // shows as nothing
      {"api..", false},
      {"a..b", false},
      {".a", false},
      {"a.b..", false},
      {"a.org\n7\tevil.org", false},
      {"a\tb", false},
      {"a b", false},
      {"a\rb", false},
      {std::string("a\0b", 3), false},
      {"a\x7f"
       "b",
       false},
      {"a\u0085b", false},  // a control character beyond ASCII
      {"a\u00a0b", false},  // white space beyond ASCII
      {"a\u2028b", false},
      {"a\u200bb", true},  // U+200B is neither
  };
  for (const auto& c : cases) EXPECT_EQ(names_server(c.server), c.names) << c.server;
}

// Only a bare host is accepted: ASCII letters are lowered and an api. prefix is dropped. A scheme,
// port, user, path, query, fragment, surrounding space, percent escape, non-ASCII letter or
// non-canonical address form is refused.
TEST(Hosts, NormalizeServer) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  } cases[] = {
      {"example.com", "example.com"},
      {"Example.COM", "example.com"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.fr", "abcdefghijklmnopqrstuvwxyz.fr"},
      {"example.com.", "example.com."},
      {"192.168.0.1", "192.168.0.1"},
      {"[::1]", "[::1]"},
      {"api.example.com", "example.com"},
      {"api.talvo.app", "talvo.app"},
      {"", std::nullopt},
      {"https://example.com", std::nullopt},
      {"example.com:8443", std::nullopt},
      {"example.com:443", std::nullopt},
      {"user@example.com", std::nullopt},
      {"example.com/path", std::nullopt},
      {"example.com/", std::nullopt},
      {"example.com?q", std::nullopt},
      {"example.com#f", std::nullopt},
      {" example.com", std::nullopt},
      {"example.com ", std::nullopt},
      {"exa%6Dple.com", std::nullopt},
      {"bücher.de", std::nullopt},
      {"0x7f.0.0.1", std::nullopt},
      {"[0:0::1]", std::nullopt},
      {"a b", std::nullopt},
      // Hosts that name no server, though the URL parser takes them.
      {"api.", std::nullopt},
      {"API.", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"a..b", std::nullopt},
      {".example.com", std::nullopt},
      {"api..", std::nullopt},
      {"api.api.", std::nullopt},  // shows as "api.", which a new instance would store
      {"api.api.x", "api.x"},
  };
  // Only one api. prefix is removed, so api.api.x gives api.x, while api.api. is refused because
  // it would show as api.
  for (const auto& c : cases) EXPECT_EQ(normalize_server(c.text), c.expected) << c.text;
}

TEST(Labels, BothWays) {
  struct Case {
    const char* label;
    std::optional<uint32_t> index;
  } cases[] = {{"main", 0},
               {"Main", {}},
               {"mai", {}},
               {"call", {}},
               {"cloud", {}},
               {"cloud-", {}},
               {"cloud--1", {}},
               {"cloud-x", {}},
               {"cloud-4294967296", {}},
               {"cloud-4294967295", 4294967295u},
               {"cloud-0", 0},
               {"cloud-007", 7},
               {"cloud-+7", 7},
               {"Cloud-3", {}},
               {"cloud-3 ", {}}};
  // main maps to 0, and cloud- followed by a decimal maps to that value, with leading zeros and
  // one plus sign accepted. Case differences and a trailing space are refused.
  for (const auto& c : cases) EXPECT_EQ(cloud_index_from_label(c.label), c.index) << c.label;
  EXPECT_EQ(cloud_label(0), "main");
  EXPECT_EQ(cloud_label(3), "cloud-3");
  // cloud-0 also reads as 0, but cloud_label(0) writes main. The round trip holds for the tested
  // values, including 0 and the largest.
  for (uint32_t n : {0u, 1u, 42u, 4294967295u}) EXPECT_EQ(cloud_index_from_label(cloud_label(n)), n);
}

TEST(Scripts, JsonStringLiteral) {
  EXPECT_EQ(json_string_literal(""), "\"\"");
  // Quote and backslash each get a backslash before them.
  EXPECT_EQ(json_string_literal("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(json_string_literal("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\"");
  EXPECT_EQ(json_string_literal(std::string("\x01\x1f\x00", 3)), "\"\\u0001\\u001f\\u0000\"");
  // Copied as they are: what a JSON encoder for HTML would escape.
  EXPECT_EQ(json_string_literal("/ \x7f\u00e9\u2014\u2028\u2029"), "\"/ \x7f\u00e9\u2014\u2028\u2029\"");
}

TEST(Scripts, WindowTitleAndServerScript) {
  // An empty server gives the product name alone.
  EXPECT_EQ(window_title(""), "Talvo");
  // Otherwise the title adds an em dash and the shown host, with api. removed.
  EXPECT_EQ(window_title("api.example.com"), "Talvo \u2014 example.com");
  EXPECT_EQ(window_title("api.talvo.app"), "Talvo \u2014 talvo.app");
  EXPECT_EQ(server_script("api.example.com"),
            "window.__talvoServer = \"https://api.example.com\"; "
            "try { localStorage.setItem('talvo.server', window.__talvoServer); } catch (e) {}");
  // The quote, backslash and newline are escaped inside the literal, so the server text cannot
  // close the string early.
  EXPECT_EQ(server_script("a\"b\\\n"),
            "window.__talvoServer = \"https://a\\\"b\\\\\\n\"; "
            "try { localStorage.setItem('talvo.server', window.__talvoServer); } catch (e) {}");
}

}  // namespace
}  // namespace talvo
