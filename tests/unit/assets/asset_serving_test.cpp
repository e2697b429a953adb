/*
 * Checks serve_asset against the fixture set on disk and against a set with no entry page. The
 * expected answers show the order in which a path is resolved. One trailing slash is removed and
 * the rest is percent-decoded. Then the exact key, the key plus .html and the key plus /index.html
 * are tried, and anything else falls back to /index.html. Without that fallback the answer is a
 * 500 in plain text naming the key that was sought. The 200 answers checked carry the given origin
 * in Access-Control-Allow-Origin and no Content-Security-Policy header.
 */
#include "host/asset_serving.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "talvo_test_fixture_assets.hpp"
#include "talvo_test_no_index_assets.hpp"

namespace {

// The origin handed to serve_asset, expected back unchanged in the CORS header.
constexpr std::string_view kOrigin = "app://talvo.localhost";

host::Bytes fixture_file(std::string_view key) {
  std::ifstream in(
      std::filesystem::path(TALVO_ASSET_FIXTURE_DIR) / std::filesystem::path(key).relative_path(),
      std::ios::binary);
  // A missing fixture file fails the test here but still returns empty bytes, so the comparison
  // that uses it fails as well.
  EXPECT_TRUE(in) << key;
  return host::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Exact, case-sensitive match on the name; the first pair found wins and nullptr means absent.
const std::string* header(const host::AssetResponse& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return &v;
  }
  return nullptr;
}

std::string text(const host::Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(AssetServing, AnswersRequestsFromTheSet) {
  const struct {
    std::string_view path;
    std::string_view served;  // the fixture file whose bytes come back
    std::string_view type;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},  // one trailing slash removed first
      {"/settings", "/index.html", "text/html"},     // a route of the front
      {"/config.json", "/index.html", "text/html"},  // a name with a dot that is no file
      {"/Index.html", "/index.html", "text/html"},   // keys are case-sensitive: the fallback
      {"/app.js", "/app.js", "text/javascript"},
      {"/module.wasm", "/module.wasm", "application/wasm"},
      {"/manifest.webmanifest", "/manifest.webmanifest", "text/html"},  // unknown extension
      {"/icon.svg", "/icon.svg", "image/svg+xml"},
      {"/logos/a.png", "/logos/a.png", "image/png"},
      {"/logos/b.png", "/logos/a.png", "image/png"},  // same bytes as a.png
      {"/bm.txt", "/bm.txt", "text/plain"},           // "BM" text is no bitmap
      {"/about", "/about.html", "text/html"},         // the path with ".html"
      {"/docs", "/docs/index.html", "text/html"},     // the path and "/index.html"
      {"/docs/", "/docs/index.html", "text/html"},
      {"/guide", "/guide.html", "text/html"},  // both exist: the ".html" file first
      {"/guide/index.html", "/guide/index.html", "text/html"},
      {"/hello%20world.txt", "/hello world.txt", "text/plain"},  // percent-decoded
      {"/%69ndex.html", "/index.html", "text/html"},
      {"/logos%2Fa.png", "/logos/a.png", "image/png"},
      {"/app.js//", "/index.html", "text/html"},  // only one slash is removed
      {"/%zz", "/index.html", "text/html"},       // a bad escape stays as it is
  };
  const host::EmbeddedAssetSet set(talvo_test_fixture_assets_data());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("path \"") + std::string(c.path) + "\"");
    const host::AssetResponse r = host::serve_asset(set, c.path, kOrigin);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, c.type);
    // Compares against the bytes on disk, so the set must hand back each file exactly as it was
    // before storing.
    EXPECT_TRUE(r.body == fixture_file(c.served));
    const std::string* allow = header(r, "Access-Control-Allow-Origin");
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(*allow, kOrigin);
    EXPECT_EQ(header(r, "Content-Security-Policy"), nullptr);
  }
}

TEST(AssetServing, PagesGoOutUnchanged) {
  const host::EmbeddedAssetSet set(talvo_test_fixture_assets_data());
  const host::AssetResponse r = host::serve_asset(set, "/", kOrigin);
  EXPECT_EQ(text(r.body), text(fixture_file("/index.html")));
  EXPECT_EQ(text(r.body).find("Content-Security-Policy"), std::string::npos);
}

TEST(AssetServing, SetWithoutEntryPageAnswers500) {
  const host::EmbeddedAssetSet set(talvo_test_no_index_assets_data());
  // The message names the key sought after normalizing: /x/ and /%78 both give /x, and / gives the
  // entry page /index.html, whose absence is what fails.
  const struct {
    std::string_view path;
    std::string_view message;
  } cases[] = {
      {"/x", "asset not found: /x"},         {"/x/", "asset not found: /x"}, {"/%78", "asset not found: /x"},
      {"/x%2F", "asset not found: /x/"},  // the slash is removed before decoding
      {"/", "asset not found: /index.html"},
  };
  for (const auto& c : cases) {
    const host::AssetResponse r = host::serve_asset(set, c.path, kOrigin);
    EXPECT_EQ(r.status, 500) << c.path;
    EXPECT_EQ(r.content_type, "text/plain") << c.path;
    EXPECT_EQ(text(r.body), c.message) << c.path;
  }
  // A key that exists is still served from this set; only the fallback is missing.
  const host::AssetResponse found = host::serve_asset(set, "/x.txt", kOrigin);
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(text(found.body), "x\n");
}

TEST(AssetServing, EmptySetAnswers500) {
  // A default-made data holds no files at all, so even the fallback lookup fails and the 500 names
  // /x.
  static const host::EmbeddedAssetSetData empty{};
  const host::AssetResponse r = host::serve_asset(host::EmbeddedAssetSet(empty), "/x", kOrigin);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(text(r.body), "asset not found: /x");
}

}  // namespace
