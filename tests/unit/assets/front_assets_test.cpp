// The program's own embedded front, as built from web/.
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/asset_serving.hpp"
#include "talvo_front_assets.hpp"

namespace {

using namespace std::string_view_literals;

// Wraps the generated front data in an EmbeddedAssetSet, so lookups go through the same path the
// host uses.
host::EmbeddedAssetSet front() {
  return host::EmbeddedAssetSet(talvo_front_assets_data());
}

// Copies the bytes into a string so that the page can be searched with find and std::regex.
std::string text(const host::Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(FrontAssets, EveryEmbeddedKeyIsFound) {
  const auto set = front();
  const auto all = set.all_files();
  // all_files must list every entry of the raw data; the key set checked at the end shows that no
  // key is listed twice.
  ASSERT_EQ(all.size(), set.data().files.size());
  std::set<std::string_view> keys;
  for (const auto& file : all) {
    keys.insert(file.key);
    // Each key is checked for its bytes twice: through get_file and through the body that
    // serve_asset returns.
    const auto bytes = set.get_file(file.key);
    ASSERT_TRUE(bytes) << file.key;
    EXPECT_TRUE(*bytes == file.bytes) << file.key;
    EXPECT_EQ(host::serve_asset(set, file.key, "app://talvo.localhost").body, file.bytes) << file.key;
  }
  EXPECT_EQ(keys.size(), all.size());
}

TEST(FrontAssets, NearMissesOfTheEntryPageAreNotFound) {
  const auto set = front();
  ASSERT_TRUE(set.get_file("/index.html"));
  // The near misses differ in case, add a path segment, add a suffix, add a NUL kept by the sv
  // literal, or drop the leading slash.
  for (std::string_view key :
       {"/Index.html"sv, "/index.html/x"sv, "/index.htmlx"sv, "/index.html\0"sv, "index.html"sv}) {
    EXPECT_FALSE(set.get_file(key)) << key;
  }
}

TEST(FrontAssets, HasTheFilesTheShellNeeds) {
  const auto set = front();
  for (const char* key :
       {"/index.html", "/version.json", "/fonts/ibm-plex-sans-latin-400-normal.woff2",
        "/fonts/ibm-plex-sans-latin-500-normal.woff2", "/fonts/ibm-plex-sans-latin-600-normal.woff2",
        "/fonts/ibm-plex-sans-latin-700-normal.woff2", "/fonts/ibm-plex-mono-latin-400-normal.woff2",
        "/fonts/ibm-plex-mono-latin-600-normal.woff2"}) {
    EXPECT_TRUE(set.get_file(key)) << key;
  }
  const auto font =
      host::serve_asset(set, "/fonts/ibm-plex-sans-latin-400-normal.woff2", "app://talvo.localhost");
  // serve_asset must report the font type for a .woff2 key.
  EXPECT_EQ(font.content_type, "font/woff2");
}

TEST(FrontAssets, EntryPageLoadsItsModuleAndStyleSheet) {
  const auto set = front();
  const std::string page = text(*set.get_file("/index.html"));
  EXPECT_NE(page.find("<html lang=\"fr\">"), std::string::npos);
  std::smatch m;
  // Captures the module path: /assets/index- followed by exactly eight characters from
  // [A-Za-z0-9_-] and then .js; m[1] holds that path.
  ASSERT_TRUE(std::regex_search(
      page, m, std::regex(R"re(<script type="module" src="(/assets/index-[A-Za-z0-9_-]{8}\.js)")re")));
  const auto script = host::serve_asset(set, m[1].str(), "app://talvo.localhost");
  // The captured path must be an embedded key and must be served as JavaScript.
  EXPECT_EQ(script.content_type, "text/javascript");
  EXPECT_TRUE(set.get_file(m[1].str()));
  // m is reused, so the stylesheet path replaces the script path in m[1].
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"re(href="(/assets/index-[A-Za-z0-9_-]{8}\.css)")re")));
  EXPECT_EQ(host::serve_asset(set, m[1].str(), "app://talvo.localhost").content_type, "text/css");
}

TEST(FrontAssets, VersionNamesTheProductAndRevision) {
  const auto version = nlohmann::json::parse(text(*front().get_file("/version.json")));
  EXPECT_EQ(version.at("product"), "1.59.0");
  // sha is either 4 to 40 lowercase hex digits or the literal word unknown.
  EXPECT_TRUE(std::regex_match(version.at("sha").get<std::string>(), std::regex("[0-9a-f]{4,40}|unknown")));
}

TEST(FrontAssets, ScriptDigestsAreSha256Sources) {
  const auto digests = front().script_digests("/index.html");
  // One digest per inline script of the entry page, counted here without the embedder's parser.
  const std::string page = text(*front().get_file("/index.html"));
  // Matches an opening script tag whose attributes contain no src= at a word boundary, so it
  // counts inline scripts only.
  const std::regex inline_script("<script(?![^>]*\\bsrc=)[^>]*>");
  const auto count =
      std::distance(std::sregex_iterator(page.begin(), page.end(), inline_script), std::sregex_iterator());
  // A count above zero keeps the next check from passing trivially as 0 == 0.
  ASSERT_GT(count, 0) << page;
  EXPECT_EQ(digests.size(), static_cast<size_t>(count));
  for (const auto& d : digests) {
    EXPECT_EQ(d.kind, host::DigestKind::script);
    // A digest is the SHA-256 in base64 inside quotes: 32 bytes make 43 characters plus one '='
    // pad.
    EXPECT_TRUE(std::regex_match(std::string(d.value), std::regex("'sha256-[A-Za-z0-9+/]{43}='"))) << d.value;
  }
}

}  // namespace
