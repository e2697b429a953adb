/*
 * Builds a hash-and-displace perfect hash. Each key is hashed once with host::phf_hashes under a
 * hash key and dropped into a bucket by g modulo the pair count. Buckets are then handled fullest
 * first: each is searched for the first displacement pair that host::phf_slot maps to free,
 * distinct slots for all of its keys. build_phf rejects duplicate keys and then tries hash keys
 * from a fixed splitmix64 sequence, so the same keys always give the same layout.
 */
#include "phf_builder.hpp"

#include <algorithm>
#include <numeric>
#include <set>

namespace embedder {

namespace {

// Upper bound on how many hash keys build_phf tries before it gives up.
constexpr int kMaxAttempts = 10000;

// splitmix64: a fixed, well-spread sequence of candidate hash keys.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::optional<PhfLayout> build_phf_with_key(std::span<const std::string_view> keys, std::uint64_t hash_key) {
  PhfLayout layout;
  layout.hash_key = hash_key;
  const std::size_t n = keys.size();
  // No keys gives a layout that holds only the hash key; going on would take a modulo by a pair
  // count of zero.
  if (n == 0) return layout;
  const auto entries = static_cast<std::uint32_t>(n);
  // For example, 12 keys give (12 + 4) / 5 = 3 buckets.
  const std::size_t pair_count = phf_pair_count(n);

  std::vector<host::PhfHashes> hashes;
  hashes.reserve(n);
  for (std::string_view key : keys) hashes.push_back(host::phf_hashes(hash_key, key));

  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % pair_count].push_back(i);
  std::vector<std::size_t> order(pair_count);
  std::iota(order.begin(), order.end(), 0);
  // The fullest buckets are placed first, while most slots are still free.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  // No input index can equal this value, so it can mark an empty slot.
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  layout.slots.assign(n, kFree);
  layout.displacements.assign(pair_count, {0, 0});
  // Marks the slots already claimed by the current bucket under the current candidate pair, which
  // catches two keys of one bucket landing on one slot. Bumping `generation` clears every mark
  // without refilling the vector.
  std::vector<std::uint64_t> tried(n, 0);  // generation marks for the current candidate
  std::uint64_t generation = 0;
  std::vector<std::uint32_t> placed;

  for (std::size_t b : order) {
    const auto& bucket = buckets[b];
    if (bucket.empty()) continue;
    bool found = false;
    // Up to n × n pairs are tried, d1 outer and d2 inner, and the first fit wins. Empty buckets
    // keep {0, 0}.
    for (std::uint32_t d1 = 0; d1 < entries && !found; ++d1) {
      for (std::uint32_t d2 = 0; d2 < entries && !found; ++d2) {
        ++generation;
        placed.clear();
        bool fits = true;
        for (std::size_t key_index : bucket) {
          const std::uint32_t slot = host::phf_slot(hashes[key_index], {d1, d2}, entries);
          if (layout.slots[slot] != kFree || tried[slot] == generation) {
            fits = false;
            break;
          }
          tried[slot] = generation;
          placed.push_back(slot);
        }
        if (!fits) continue;
        // Slots are written only once the whole bucket fits, so a rejected pair leaves the layout
        // untouched.
        for (std::size_t k = 0; k < bucket.size(); ++k) layout.slots[placed[k]] = bucket[k];
        layout.displacements[b] = {d1, d2};
        found = true;
      }
    }
    // One bucket without a fitting pair fails the whole hash key, and build_phf moves on to the
    // next one.
    if (!found) return std::nullopt;
  }
  return layout;
}

std::optional<PhfLayout> build_phf(std::span<const std::string_view> keys) {
  // Equal keys have equal hashes and so always share a slot, which means no hash key could ever
  // succeed for them.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) return std::nullopt;
  // A fixed seed keeps the layout identical from one build to the next.
  std::uint64_t state = 0x74616c766f2d6173ULL;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (auto layout = build_phf_with_key(keys, splitmix64(state))) return layout;
  }
  return std::nullopt;
}

}  // namespace embedder
