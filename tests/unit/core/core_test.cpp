/*
 * Checks small stand-alone pieces of the host core with fixed inputs: version parsing and
 * ordering, glob matching of window labels, the text form of a shortcut, and PNG decoding and
 * encoding to RGBA bytes. Each test compares results directly, and the tests share no state. The
 * PNG tests also check that decoding and encoding are inverse for a small image.
 */
#include <gtest/gtest.h>

#include "host/icon.hpp"
#include "host/permissions.hpp"
#include "host/semver.hpp"
#include "host/shortcut.hpp"

namespace {

TEST(Semver, ParsesAndOrders) {
  auto v = host::Semver::parse("1.59.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 59u);
  EXPECT_EQ(v->patch, 0u);
  // Each string must be refused: too few or too many parts, a leading zero in a number or in a
  // numeric prerelease part, non-digits, a prefix, and an empty prerelease or build suffix.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "v1.2.3", "1.2.3-", "1.2.3-01", "1.2.3+"})
    EXPECT_FALSE(host::Semver::parse(bad)) << bad;
  // semver.org's example chain, each lower than the next.
  const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                         "1.59.0",       "1.59.1",        "1.60.0",           "2.0.0"};
  // Each neighbouring pair is compared, so the whole chain must rise strictly; beta.2 below
  // beta.11 shows that numeric identifiers compare as numbers, not as text.
  for (size_t i = 0; i + 1 < std::size(chain); ++i)
    EXPECT_LT(*host::Semver::parse(chain[i]), *host::Semver::parse(chain[i + 1])) << chain[i];
  // Build metadata after '+' is ignored when comparing.
  EXPECT_EQ(*host::Semver::parse("1.0.0+build.5"), *host::Semver::parse("1.0.0"));
}

TEST(Glob, MatchesWindowLabels) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true},       {"main", "main2", false},
      {"cloud-*", "cloud-3", true}, {"cloud-*", "cloud-", true},
      {"cloud-*", "cloud", false},  {"cloud-*", "xcloud-3", false},
      {"call", "call", true},       {"*", "", true},
      {"a*b*c", "aXbYc", true},     {"a*b*c", "aXbY", false},
      {"c?ll", "call", true},       {"c?ll", "cll", false},
  };
  // '*' matches any run, even an empty one, '?' matches exactly one character, and the whole text
  // must match, so "main" does not match "main2".
  for (const auto& c : cases)
    EXPECT_EQ(host::glob_matches(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

TEST(Shortcut, TextForm) {
  // Modifiers come out in a fixed order, shift before control, followed by the key name as given.
  EXPECT_EQ((host::Shortcut{host::modifiers::alt, "Space"}.to_string()), "alt+Space");
  EXPECT_EQ((host::Shortcut{host::modifiers::control | host::modifiers::shift, "Space"}.to_string()),
            "shift+control+Space");
}

TEST(Png, DecodesToRgbaAndRefusesGarbage) {
  // A 1x1 opaque red PNG.
  const uint8_t red[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                         0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                         0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                         0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
                         0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  auto icon = host::decode_png(red);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(icon->width, 1u);
  // One pixel decodes to four bytes: full red, no green or blue, and opaque alpha.
  EXPECT_EQ(icon->rgba, (std::vector<uint8_t>{0xff, 0x00, 0x00, 0xff}));
  // A truncated input must be refused rather than partly decoded.
  const uint8_t garbage[] = {0x89, 0x50, 0x4e, 0x47, 1, 2, 3};
  EXPECT_FALSE(host::decode_png(garbage));
}

TEST(Png, EncodesWhatItDecodesAndRefusesPixelsOfAnotherSize) {
  // Three by two pixels give 24 bytes, with mixed alpha including zero, so the round trip must
  // keep colour even where a pixel is fully transparent.
  const host::Icon icon{
      {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 2};
  auto png = host::encode_png(icon);
  ASSERT_TRUE(png) << png.error().message;
  auto back = host::decode_png(*png);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, icon);
  // Three bytes cannot be one RGBA pixel, which needs four; an icon that is empty by default is
  // refused too.
  EXPECT_FALSE(host::encode_png(host::Icon{{1, 2, 3}, 1, 1}));
  EXPECT_FALSE(host::encode_png(host::Icon{}));
}

}  // namespace
