#include "host/siphash.hpp"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kK0 = 0x0706050403020100ULL;  // the reference key 00 01 .. 0f
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

std::string counting_bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// The 16 output bytes in order: the low half little-endian, then the high half.
std::string hex_bytes(const host::SipHash128& h) {
  std::string out;
  char buf[3];
  for (std::uint64_t half : {h.low, h.high}) {
    for (int i = 0; i < 8; ++i) {
      std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>((half >> (8 * i)) & 0xff));
      out += buf;
    }
  }
  return out;
}

// Published SipHash-2-4 128-bit vectors (vectors_sip128 in the reference implementation's
// vectors.h): key 00..0f, message 00 01 .. of the given length. They check the shared code
// path (128-bit initialisation and finalisation) with other round counts.
TEST(SipHash, MatchesPublishedSipHash24Vectors) {
  const struct {
    std::size_t length;
    const char* bytes;
  } cases[] = {
      {0, "a3817f04ba25a8e66df67214c7550293"},  {1, "da87c1d86b99af44347659119b22fc45"},
      {2, "8177228da4a45dc7fca38bdef60affe4"},  {7, "a1f1ebbed8dbc153c0b84aa61ff08239"},
      {8, "3b62a9ba6258f5610f83e264f31497b4"},  {15, "5493e99933b0a8117e08ec0f97cfc3d9"},
      {16, "6ee2a4ca67b054bbfd3315bf85230577"}, {63, "5150d1772f50834a503e069a973fbd7c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex_bytes(host::siphash_128<2, 4>(kK0, kK1, counting_bytes(c.length))), c.bytes)
        << "length " << c.length;
  }
}

// SipHash-1-3 128-bit values from data/siphash_reference.py, an independent Python
// reference written from the algorithm's description that checks itself against the
// published values above before printing these.
TEST(SipHash, MatchesReferenceSipHash13Vectors) {
  const struct {
    std::size_t length;
    std::uint64_t low, high;
  } cases[] = {
      {0, 0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL},  {1, 0xa8edd36004376ffcULL, 0x63f02f2bcc73055eULL},
      {7, 0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL},  {8, 0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL},
      {9, 0x9439f32c04b8dd81ULL, 0x427c1394000e72f4ULL},  {15, 0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL},
      {16, 0xeb8e511557d9a8d0ULL, 0x93179e3df8b013b5ULL}, {63, 0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::siphash13_128(kK0, kK1, counting_bytes(c.length)), (host::SipHash128{c.low, c.high}))
        << "length " << c.length;
  }
}

// The maps' form: k0 = 0, k1 = the map's hash key, over a key's bytes.
TEST(SipHash, MatchesReferenceForMapKeys) {
  EXPECT_EQ(host::siphash13_128(0, 0, "/index.html"),
            (host::SipHash128{0xecabb3e71ab20ea2ULL, 0x79047665bb50211aULL}));
  EXPECT_EQ(host::siphash13_128(0, 0x74616c766f2d6173ULL, "/index.html"),
            (host::SipHash128{0xb7a39022d69657c4ULL, 0x0acf99e7ac9b8eadULL}));
  EXPECT_EQ(host::siphash13_128(0, 0xffffffffffffffffULL, "/assets/App-DjyQOTvH.js"),
            (host::SipHash128{0xa86c250d3e1759bdULL, 0x0f1e691a715d5c08ULL}));
}

}  // namespace
