/*
 * Checks the generated EmbeddedAssetSet against the fixture directory it was built from. Every key
 * gives back its file's bytes, all_files keeps the order of the data's file table, identical files
 * share one stored Brotli stream, lookups are exact, and script digests come from the entry page.
 * It then checks brotli_decode_stream on a multi-megabyte stream and on damaged ones. Last comes a
 * set built by hand from build_phf whose only stored value is cut short.
 */
#include "host/embedded_asset_set.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "host/brotli_stream.hpp"
#include "phf_builder.hpp"
#include "talvo_test_fixture_assets.hpp"

namespace {

namespace fs = std::filesystem;

// The fixture as it is on disk: key -> bytes.
std::map<std::string, host::Bytes> fixture_files() {
  std::map<std::string, host::Bytes> files;
  const fs::path root = TALVO_ASSET_FIXTURE_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Keys are / plus the path relative to the root with / separators on every platform, e.g.
    // root/logos/a.png gives /logos/a.png; directories are skipped above.
    files["/" + entry.path().lexically_relative(root).generic_string()] =
        host::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

host::EmbeddedAssetSet fixture_set() {
  return host::EmbeddedAssetSet(talvo_test_fixture_assets_data());
}

TEST(EmbeddedAssetSet, ReturnsEveryFixtureFileByteForByte) {
  const auto expected = fixture_files();
  const auto set = fixture_set();
  // Equal counts plus a hit for every disk file mean the set holds no file beyond the fixture.
  ASSERT_EQ(set.data().files.size(), expected.size());
  for (const auto& [key, bytes] : expected) {
    const auto got = set.get_file(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, bytes) << key;
  }
}

// The order checked is that of data().files, which all_files must follow index by index.
TEST(EmbeddedAssetSet, AllFilesFollowsMapOrder) {
  const auto expected = fixture_files();
  const auto set = fixture_set();
  const auto all = set.all_files();
  ASSERT_EQ(all.size(), set.data().files.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].key, set.data().files[i].key);
    ASSERT_TRUE(expected.count(std::string(all[i].key))) << all[i].key;
    EXPECT_EQ(all[i].bytes, expected.at(std::string(all[i].key))) << all[i].key;
  }
}

TEST(EmbeddedAssetSet, IdenticalFilesShareOneStoredValue) {
  const auto set = fixture_set();
  const auto a = set.stored_value("/logos/a.png");
  const auto b = set.stored_value("/logos/b.png");
  ASSERT_TRUE(a && b);
  // Same data pointer and size: the two keys point at one stored value, not at two equal copies.
  EXPECT_EQ(a->data(), b->data());
  EXPECT_EQ(a->size(), b->size());
  // Every other content is stored once, on its own, and the blob holds nothing else.
  std::set<std::pair<std::uint32_t, std::uint32_t>> values;
  for (const auto& file : set.data().files) values.insert({file.offset, file.size});
  // Exactly one (offset, size) pair is shared, by the two logo files, so each other file has its
  // own.
  EXPECT_EQ(values.size(), set.data().files.size() - 1);
  std::size_t stored = 0;
  for (const auto& value : values) stored += value.second;
  // The distinct values' sizes add up to the blob's size, so no stored byte is left unclaimed by a
  // file.
  EXPECT_EQ(stored, set.data().blob.size());
}

TEST(EmbeddedAssetSet, StoredValuesAreWholeBrotliStreams) {
  const auto set = fixture_set();
  for (const auto& [key, bytes] : fixture_files()) {
    const auto stored = set.stored_value(key);
    ASSERT_TRUE(stored);
    // One spare byte: a decode longer than the file then shows as a size mismatch or a failure
    // instead of passing.
    host::Bytes out(bytes.size() + 1);
    std::size_t size = out.size();
    ASSERT_EQ(BrotliDecoderDecompress(stored->size(), stored->data(), &size, out.data()),
              BROTLI_DECODER_RESULT_SUCCESS)
        << key;
    out.resize(size);
    EXPECT_EQ(out, bytes) << key;
  }
}

TEST(EmbeddedAssetSet, NearMissesAreNotFound) {
  const auto set = fixture_set();
  for (const char* key : {"/Index.html", "/index.html/x", "/index.html ", "/index.htm", "index.html", ""}) {
    EXPECT_FALSE(set.get_file(key)) << '"' << key << '"';
  }
  // The explicit length keeps the trailing NUL in the key; a plain literal would end before it and
  // match.
  EXPECT_FALSE(set.get_file(std::string_view("/index.html\0", 12)));  // one extra byte
  EXPECT_FALSE(set.get_file("/logos/a.png/"));
}

TEST(EmbeddedAssetSet, ScriptDigestsAreTheEntryPagesInlineScripts) {
  const auto set = fixture_set();
  // printf '%s' 'document.documentElement.dataset.ready = "1";' | openssl dgst -sha256 -binary | base64
  const std::string expected = "'sha256-L8goxJv88Piiz8iaa5XifWJmzeEpUHqjUGiz/eUgN/8='";
  for (const char* page : {"/index.html", "/about.html", "/nope"}) {
    const auto digests = set.script_digests(page);
    // Even /nope gets the entry page's digest; with both page tables empty there is nothing per
    // page to choose.
    ASSERT_EQ(digests.size(), 1u) << page;  // no page has digests of its own
    EXPECT_EQ(digests[0].kind, host::DigestKind::script);
    EXPECT_EQ(digests[0].value, expected);
  }
  EXPECT_TRUE(set.data().page_digests.empty());
  EXPECT_TRUE(set.data().page_displacements.empty());
}

TEST(EmbeddedAssetSet, EmptySetAnswersNothing) {
  static const host::EmbeddedAssetSetData empty{};
  const host::EmbeddedAssetSet set(empty);
  EXPECT_FALSE(set.get_file("/index.html"));
  EXPECT_TRUE(set.all_files().empty());
  EXPECT_TRUE(set.script_digests("/index.html").empty());
}

std::string compress(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

host::Bytes bytes_of(std::string_view s) {
  return host::Bytes(s.begin(), s.end());
}

// Larger than several 4,096-byte input blocks and than the decoder's first window.
std::string large_text() {
  std::string text;
  std::uint32_t x = 1;
  while (text.size() < 3'000'000) {
    x = x * 1664525u + 1013904223u;  // a fixed pseudo-random sequence: text that does not shrink to nothing
    text += "line " + std::to_string(x >> 12) + "\n";
  }
  return text;
}

TEST(BrotliStream, DecodesAcrossManyInputBlocks) {
  const std::string text = large_text();
  const std::string stream = compress(text);
  // Makes sure the stream spans more than three 4,096-byte input blocks, so decoding has to cross
  // block edges.
  ASSERT_GT(stream.size(), 3u * 4096u);
  const auto out = host::brotli_decode_stream(bytes_of(stream));
  ASSERT_TRUE(out);
  EXPECT_TRUE(*out == bytes_of(text));
}

TEST(BrotliStream, RejectsDamagedStreams) {
  const std::string stream = compress(large_text());
  const host::Bytes whole = bytes_of(stream);
  // Half the stream, the whole stream with one extra byte, 64 bytes of 0xff and empty input each
  // give no result; a complete stream followed by anything counts as damaged.
  const host::Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
  host::Bytes trailing = whole;
  trailing.push_back(0);
  host::Bytes garbage(64, 0xff);
  EXPECT_FALSE(host::brotli_decode_stream(truncated));
  EXPECT_FALSE(host::brotli_decode_stream(trailing));
  EXPECT_FALSE(host::brotli_decode_stream(garbage));
  EXPECT_FALSE(host::brotli_decode_stream({}));
}

// A damaged stored value is reported as absent, never as a shorter file.
TEST(EmbeddedAssetSet, UndecodableValueIsNotReturned) {
  // The first 5,000 bytes of a much longer stream, so decoding runs out of input.
  static const std::string stream = compress(large_text()).substr(0, 5000);
  static const host::Bytes blob = bytes_of(stream);
  static const std::vector<std::string_view> keys{"/index.html"};
  static const auto layout = embedder::build_phf(keys);
  ASSERT_TRUE(layout);
  // One file covering the whole blob from offset 0; the hash key and displacements come from
  // build_phf for this single key.
  static const host::EmbeddedFile files[] = {{"/index.html", 0, static_cast<std::uint32_t>(blob.size())}};
  host::EmbeddedAssetSetData data;
  data.hash_key = layout->hash_key;
  data.file_displacements = layout->displacements;
  data.files = files;
  data.blob = blob;
  const host::EmbeddedAssetSet set(data);
  EXPECT_TRUE(set.stored_value("/index.html"));
  // The raw bytes are there, yet the failed decode makes get_file and all_files both leave the
  // file out.
  EXPECT_FALSE(set.get_file("/index.html"));
  EXPECT_TRUE(set.all_files().empty());
}

}  // namespace
