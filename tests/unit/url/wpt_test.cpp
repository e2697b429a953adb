// The web platform's shared URL test data, run case by case: every URL parsing case
// (with its base when given) and every host to-ASCII case.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unicode/uchar.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/url.hpp"
#include "host_parser.hpp"
#include "percent_encoding.hpp"

namespace {

using host::url::Url;
using nlohmann::json;

json load(const std::string& name) {
  std::ifstream file(std::string(TALVO_URL_TEST_DATA) + "/" + name);
  if (!file) return json();
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(text.str());
}

// The application/x-www-form-urlencoded serialiser, to check the query's pairs the way
// the test data's "searchParams" states them.
std::string serialize_form(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string output;
  const auto encode = [&output](const std::string& text) {
    for (char c : text) {
      if (c == ' ') {
        output.push_back('+');
      } else {
        host::url::detail::percent_encode_append(output, std::string_view(&c, 1),
                                                 host::url::detail::EncodeSet::form_urlencoded);
      }
    }
  };
  for (const auto& [name, value] : pairs) {
    if (!output.empty()) output.push_back('&');
    encode(name);
    output.push_back('=');
    encode(value);
  }
  return output;
}

TEST(UrlTestData, EveryCaseParsesAsExpected) {
  const json cases = load("urltestdata.json");
  ASSERT_TRUE(cases.is_array()) << "urltestdata.json not found in " << TALVO_URL_TEST_DATA;
  int checked = 0;
  for (const json& test : cases) {
    if (!test.is_object()) continue;  // comments
    ++checked;
    const std::string input = test.at("input").get<std::string>();
    const bool has_base = test.contains("base") && !test.at("base").is_null();
    const std::string base_text = has_base ? test.at("base").get<std::string>() : std::string("(none)");
    SCOPED_TRACE("input: " + json(input).dump() + "  base: " + json(base_text).dump());

    std::optional<Url> base;
    if (has_base) {
      base = host::url::parse(base_text);
      ASSERT_TRUE(base.has_value()) << "the test data's bases always parse";
    }
    const auto url = host::url::parse(input, base ? &*base : nullptr);
    if (test.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
      continue;
    }
    ASSERT_TRUE(url.has_value()) << "expected " << test.at("href").get<std::string>();
    EXPECT_EQ(url->href(), test.at("href").get<std::string>());
    EXPECT_EQ(url->protocol(), test.at("protocol").get<std::string>());
    EXPECT_EQ(url->username(), test.at("username").get<std::string>());
    EXPECT_EQ(url->password(), test.at("password").get<std::string>());
    EXPECT_EQ(url->host_with_port(), test.at("host").get<std::string>());
    EXPECT_EQ(url->hostname(), test.at("hostname").get<std::string>());
    EXPECT_EQ(url->port_string(), test.at("port").get<std::string>());
    EXPECT_EQ(url->pathname(), test.at("pathname").get<std::string>());
    EXPECT_EQ(url->search(), test.at("search").get<std::string>());
    EXPECT_EQ(url->hash(), test.at("hash").get<std::string>());
    if (test.contains("origin")) {
      EXPECT_EQ(url->origin(), test.at("origin").get<std::string>());
    }
    if (test.contains("searchParams")) {
      EXPECT_EQ(serialize_form(host::url::parse_form_urlencoded(url->query().value_or(""))),
                test.at("searchParams").get<std::string>());
    }
    // The serialisation parses back to itself.
    const auto reparsed = host::url::parse(url->href());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->href(), url->href());
  }
  EXPECT_GE(checked, 850) << "the data file looks truncated";
}

// Cases that need UTS #46's mapping table for Unicode 16.0 or later; ICU before 76
// (Debian 12 has ICU 72, Unicode 15.0) maps these code points the older way. See
// data/README.md. With a newer ICU they run like every other case.
bool needs_newer_unicode(const std::string& input) {
  static const std::set<std::string> kCases = {
      "look\u180Eout.net",  // U+180E: disallowed before, ignored since 16.0
      "look\u206Bout.net",  // U+206B: likewise
      "\u04C0.com",         // U+04C0: disallowed before, mapped to U+04CF since 16.0
      "\U0002F868.com",     // U+2F868: disallowed before, mapped to U+36FC since 16.0
      "\u2183.com",         // U+2183: disallowed before, mapped to U+2184 since 16.0
      "\u1E9E.com",         // U+1E9E: mapped to "ss" before, to U+00DF since 16.0
      "\u1E9E.foo.com",
  };
  UVersionInfo version;
  u_getUnicodeVersion(version);
  return version[0] < 16 && kCases.count(input) != 0;
}

TEST(UrlTestData, EveryHostConvertsToAsciiAsExpected) {
  const json cases = load("toascii.json");
  ASSERT_TRUE(cases.is_array()) << "toascii.json not found in " << TALVO_URL_TEST_DATA;
  int checked = 0;
  for (const json& test : cases) {
    if (!test.is_object()) continue;
    ++checked;
    const std::string input = test.at("input").get<std::string>();
    if (needs_newer_unicode(input)) continue;
    SCOPED_TRACE("input: " + json(input).dump());
    const std::optional<std::string> expected =
        test.at("output").is_null() ? std::nullopt : std::optional(test.at("output").get<std::string>());

    // Straight through the host parser, as a special URL's host.
    const auto host = host::url::detail::parse_host(input, false);
    EXPECT_EQ(host.has_value(), expected.has_value()) << (host ? host->serialized : std::string("failure"));
    if (host && expected) {
      EXPECT_EQ(host->serialized, *expected);
    }

    // And inside a URL, as the data is meant to be used.
    const auto url = host::url::parse("https://" + input + "/x");
    EXPECT_EQ(url.has_value(), expected.has_value());
    if (url && expected) {
      EXPECT_EQ(url->host_with_port(), *expected);
      EXPECT_EQ(url->hostname(), *expected);
      EXPECT_EQ(url->pathname(), "/x");
      EXPECT_EQ(url->href(), "https://" + *expected + "/x");
    }
  }
  EXPECT_GE(checked, 80) << "the data file looks truncated";
}

}  // namespace
