/*
 * Checks that embedder::build_phf gives every key its own slot and that host::phf_candidate_slot
 * finds it again. The builder returns a hash key, one displacement pair per five keys rounded up,
 * and a slots table that maps each slot to a key's index. Lookup hashes a key with SipHash-1-3
 * under that hash key, picks a pair and works out a slot. The tests cover sizes, determinism,
 * empty and duplicate input, and the generated fixture table traced by hand.
 */
#include "host/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/siphash.hpp"
#include "phf_builder.hpp"
#include "talvo_test_fixture_assets.hpp"

namespace {

// Keys are distinct paths numbered from 0, so any count can be built without repeats.
std::vector<std::string> make_keys(std::size_t n) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  return keys;
}

// The views borrow from keys, so the strings must outlive every layout built over them.
std::vector<std::string_view> views(const std::vector<std::string>& keys) {
  return {keys.begin(), keys.end()};
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlot) {
  // Sizes 5 and 6 sit on either side of a five-key group boundary; 1 and 301 are the smallest and
  // a large case.
  for (std::size_t n : {1u, 2u, 5u, 6u, 66u, 301u}) {
    const auto keys = make_keys(n);
    const auto key_views = views(keys);
    const auto layout = embedder::build_phf(key_views);
    ASSERT_TRUE(layout) << n << " keys";
    // (n + 4) / 5 is n divided by five, rounded up: 5 keys give 1 pair, 6 give 2, and 301 give 61.
    EXPECT_EQ(layout->displacements.size(), (n + 4) / 5);
    ASSERT_EQ(layout->slots.size(), n);
    // Sorting the slots and comparing them with 0..n-1 proves that each slot holds a different key
    // index.
    std::vector<std::size_t> sorted = layout->slots;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::size_t> all(n);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "slots are not a permutation for " << n << " keys";
    for (std::size_t i = 0; i < n; ++i) {
      // The lookup slot, read back through slots, must give the key's own index i.
      const auto slot = host::phf_candidate_slot(layout->hash_key, layout->displacements, n, keys[i]);
      ASSERT_TRUE(slot);
      EXPECT_EQ(layout->slots[*slot], i) << keys[i];
    }
  }
}

TEST(PerfectHash, SixtySixKeysUseFourteenPairs) {
  const auto keys = make_keys(66);
  const auto key_views = views(keys);
  // With 66 keys, (66 + 4) / 5 = 14 pairs.
  EXPECT_EQ(embedder::build_phf(key_views)->displacements.size(), 14u);
}

// Two builds over the same keys must agree on the hash key and the slots.
TEST(PerfectHash, GenerationIsReproducible) {
  const auto keys = make_keys(40);
  const auto key_views = views(keys);
  const auto a = embedder::build_phf(key_views);
  const auto b = embedder::build_phf(key_views);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->hash_key, b->hash_key);
  EXPECT_EQ(a->slots, b->slots);
}

TEST(PerfectHash, EmptyMapAnswersNothing) {
  // An empty key list still gets a layout, and a lookup with zero entries yields no slot.
  const auto layout = embedder::build_phf({});
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->displacements.empty());
  EXPECT_TRUE(layout->slots.empty());
  EXPECT_FALSE(host::phf_candidate_slot(layout->hash_key, {}, 0, "/index.html"));
}

TEST(PerfectHash, DuplicateKeysHaveNoLayout) {
  const std::vector<std::string_view> keys{"/a", "/b", "/a"};
  // "/a" appears twice, so no layout can separate the two, and build_phf returns nothing.
  EXPECT_FALSE(embedder::build_phf(keys));
}

// The generated table must follow the lookup rule to the letter, computed here from the
// 128-bit SipHash-1-3 output directly rather than through phf_hashes.
TEST(PerfectHash, GeneratedTableFollowsTheLookupRule) {
  const host::EmbeddedAssetSetData& data = talvo_test_fixture_assets_data();
  ASSERT_FALSE(data.files.empty());
  for (const host::EmbeddedFile& file : data.files) {
    const host::SipHash128 h = host::siphash13_128(0, data.hash_key, file.key);
    // g picks the pair and comes from the upper 32 bits of the low half; f1 and f2 come from the
    // lower 32 bits of each half.
    const auto g = static_cast<std::uint32_t>(h.low >> 32);
    const auto f1 = static_cast<std::uint32_t>(h.low & 0xffffffffu);
    const auto f2 = static_cast<std::uint32_t>(h.high & 0xffffffffu);
    const host::PhfDisplacement d = data.file_displacements[g % data.file_displacements.size()];
    const std::uint32_t mixed = d.d2 + f1 * d.d1 + f2;  // wraps modulo 2^32
    // The fixture must store its files in slot order, because the index is used directly as the
    // position in data.files.
    const std::uint32_t index = mixed % static_cast<std::uint32_t>(data.files.size());
    EXPECT_EQ(data.files[index].key, file.key);
  }
}

}  // namespace
