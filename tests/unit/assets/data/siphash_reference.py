#!/usr/bin/env python3
"""Independent SipHash reference, written from the algorithm's description (Aumasson and
Bernstein, "SipHash: a fast short-input PRF", with the 128-bit output variant of the
reference implementation). Prints the SipHash-1-3 128-bit vectors that siphash_test.cpp
checks. Before printing, it checks itself against published values:
  - SipHash-2-4, 128-bit, key 00..0f, messages 00.. of length 0, 1, 15 and 63
    (vectors_sip128 of the reference implementation's vectors.h);
  - SipHash-1-3, 64-bit, key of zeros, empty message: 0xd1fba762150c532c (the value that
    SipHash-1-3 implementations publish in their tests).
Run: python3 siphash_reference.py
"""

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def sipround(v):
    v0, v1, v2, v3 = v
    v0 = (v0 + v1) & MASK; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32)
    v2 = (v2 + v3) & MASK; v3 = rotl(v3, 16); v3 ^= v2
    v0 = (v0 + v3) & MASK; v3 = rotl(v3, 21); v3 ^= v0
    v2 = (v2 + v1) & MASK; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32)
    return [v0, v1, v2, v3]


def siphash(c, d, k0, k1, msg, wide):
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]
    if wide:
        v[1] ^= 0xEE
    padded = msg + bytes((-len(msg) - 1) % 8) + bytes([len(msg) & 0xFF])
    for i in range(0, len(padded), 8):
        m = int.from_bytes(padded[i:i + 8], "little")
        v[3] ^= m
        for _ in range(c):
            v = sipround(v)
        v[0] ^= m
    v[2] ^= 0xEE if wide else 0xFF
    for _ in range(d):
        v = sipround(v)
    low = v[0] ^ v[1] ^ v[2] ^ v[3]
    if not wide:
        return low
    v[1] ^= 0xDD
    for _ in range(d):
        v = sipround(v)
    return low, v[0] ^ v[1] ^ v[2] ^ v[3]


def as_bytes(pair):
    return pair[0].to_bytes(8, "little") + pair[1].to_bytes(8, "little")


K0, K1 = 0x0706050403020100, 0x0F0E0D0C0B0A0908
PUBLISHED_24_128 = {
    0: "a3817f04ba25a8e66df67214c7550293",
    1: "da87c1d86b99af44347659119b22fc45",
    15: "5493e99933b0a8117e08ec0f97cfc3d9",
    63: "5150d1772f50834a503e069a973fbd7c",
}
for n, expected in PUBLISHED_24_128.items():
    assert as_bytes(siphash(2, 4, K0, K1, bytes(range(n)), True)).hex() == expected, n
assert siphash(1, 3, 0, 0, b"", False) == 0xD1FBA762150C532C

for n in (0, 1, 7, 8, 9, 15, 16, 63):
    low, high = siphash(1, 3, K0, K1, bytes(range(n)), True)
    print(f"reference key, {n:2} bytes 00..: low 0x{low:016x} high 0x{high:016x}")
for k1, text in ((0, "/index.html"), (0x74616C766F2D6173, "/index.html"), (0xFFFFFFFFFFFFFFFF, "/assets/App-DjyQOTvH.js")):
    low, high = siphash(1, 3, 0, k1, text.encode(), True)
    print(f"k0 0, k1 0x{k1:016x}, {text!r}: low 0x{low:016x} high 0x{high:016x}")
