// Generation of a perfect-hash layout that host::phf_candidate_slot reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/perfect_hash.hpp"

namespace embedder {

struct PhfLayout {
  std::uint64_t hash_key = 0;
  std::vector<host::PhfDisplacement> displacements;
  std::vector<std::size_t> slots;  // slots[i]: index in the input of the key that lives in slot i
};

// About five keys share a displacement pair.
constexpr std::size_t phf_pair_count(std::size_t key_count) {
  return (key_count + 4) / 5;
}

// Tries hash keys from a fixed sequence (so a build is reproducible) until every key gets
// a slot of its own. Nothing for keys that are not distinct. No keys: no pairs, no slots.
std::optional<PhfLayout> build_phf(std::span<const std::string_view> keys);

// The same search for one given hash key; nothing when some bucket finds no displacement.
std::optional<PhfLayout> build_phf_with_key(std::span<const std::string_view> keys, std::uint64_t hash_key);

}  // namespace embedder
