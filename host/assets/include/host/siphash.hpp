// SipHash with a 128-bit output, as the perfect-hash maps of the asset set use it.
// The round counts are parameters so the published SipHash-2-4 vectors can check the
// same code that runs with 1 compression and 3 finalisation rounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

struct SipHash128 {
  std::uint64_t low;   // the first 64-bit half of the output (bytes 0-7)
  std::uint64_t high;  // the second half (bytes 8-15)

  friend bool operator==(const SipHash128&, const SipHash128&) = default;
};

namespace siphash_detail {

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  constexpr void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

}  // namespace siphash_detail

template <int CompressionRounds, int FinalisationRounds>
constexpr SipHash128 siphash_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  siphash_detail::State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                          k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;  // the 128-bit variant's domain separation

  const std::size_t size = bytes.size();
  const std::size_t whole = size - size % 8;
  auto byte_at = [&](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
  };
  auto compress = [&](std::uint64_t m) {
    s.v3 ^= m;
    for (int r = 0; r < CompressionRounds; ++r) s.round();
    s.v0 ^= m;
  };

  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int j = 0; j < 8; ++j) m |= byte_at(i + j) << (8 * j);
    compress(m);
  }
  std::uint64_t last = static_cast<std::uint64_t>(size & 0xff) << 56;
  for (std::size_t j = 0; j < size % 8; ++j) last |= byte_at(whole + j) << (8 * j);
  compress(last);

  s.v2 ^= 0xee;
  for (int r = 0; r < FinalisationRounds; ++r) s.round();
  const std::uint64_t low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  for (int r = 0; r < FinalisationRounds; ++r) s.round();
  const std::uint64_t high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return {low, high};
}

// SipHash-1-3, 128-bit output: the hash of the asset maps.
SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

}  // namespace host
