/*
 * Computes the one slot where a key may sit in a perfect-hash map. The key is hashed with
 * SipHash-1-3. g picks the displacement pair, and phf_slot combines f1, f2 and that pair, modulo
 * the entry count.
 */
#include "host/perfect_hash.hpp"

#include "host/siphash.hpp"

namespace host {

PhfHashes phf_hashes(std::uint64_t hash_key, std::string_view key) {
  const SipHash128 h = siphash13_128(0, hash_key, key);
  // g is the upper half of `low` and f1 its lower half; f2 is the lower half of `high`, whose
  // upper half goes unused.
  return {static_cast<std::uint32_t>(h.low >> 32), static_cast<std::uint32_t>(h.low),
          static_cast<std::uint32_t>(h.high)};
}

std::optional<std::size_t> phf_candidate_slot(std::uint64_t hash_key,
                                              std::span<const PhfDisplacement> displacements,
                                              std::size_t entry_count, std::string_view key) {
  if (displacements.empty() || entry_count == 0) return std::nullopt;
  const PhfHashes h = phf_hashes(hash_key, key);
  // `g % displacements.size()` chooses the pair; a map with pairs but no entries, or entries but
  // no pairs, was already refused above.
  const PhfDisplacement d = displacements[h.g % displacements.size()];
  return phf_slot(h, d, static_cast<std::uint32_t>(entry_count));
}

}  // namespace host
