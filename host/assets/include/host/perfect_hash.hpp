// The lookup rule of the asset set's perfect-hash maps, shared by the runtime and the
// build-time generator so that both place every key in the same slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace host {

struct PhfDisplacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

// The three 32-bit numbers a key's SipHash-1-3 (k0 = 0, k1 = the map's hash key) gives.
struct PhfHashes {
  std::uint32_t g;   // selects the displacement pair
  std::uint32_t f1;  // multiplied by d1
  std::uint32_t f2;  // added to the result
};

PhfHashes phf_hashes(std::uint64_t hash_key, std::string_view key);

// (d2 + f1 * d1 + f2) mod entry_count, wrapping in 32 bits. entry_count must be > 0.
constexpr std::uint32_t phf_slot(const PhfHashes& h, PhfDisplacement d, std::uint32_t entry_count) {
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
  return mixed % entry_count;
}

// The only slot where `key` can be; the caller compares the key stored there.
// Nothing for an empty map (no pairs or no entries).
std::optional<std::size_t> phf_candidate_slot(std::uint64_t hash_key,
                                              std::span<const PhfDisplacement> displacements,
                                              std::size_t entry_count, std::string_view key);

}  // namespace host
