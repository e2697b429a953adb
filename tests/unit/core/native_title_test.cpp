// What goes into a native window title: bounded, valid UTF-8, nothing cut short by a NUL.
#include <gtest/gtest.h>

#include <string>

#include "host/native_title.hpp"

namespace {

using host::kNativeTitleMaxBytes;
using host::native_title;

const std::string kFffd = "\xEF\xBF\xBD";
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(NativeTitle, CarriesTheTextAsUtf8) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string title;
  } cases[] = {
      {"", ""},
      {"Talvo", "Talvo"},
      {"Talvo \xE2\x80\x94 example.com", "Talvo \xE2\x80\x94 example.com"},
      {"emoji \xF0\x9F\x98\x80 ok", "emoji \xF0\x9F\x98\x80 ok"},
      {"a\0b"s, "a" + kFffd + "b"},  // shown, not an end of the title
      {"\0\0"s, kFffd + kFffd},
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},
      {"\x80", kFffd},      // a lone continuation byte
      {"\xC3", kFffd},      // cut short at the end
      {"\xE2\x82", kFffd},  // a valid prefix is one replacement
      {"\xE2\x82"
       "x",
       kFffd + "x"},
      {"\xC0\xAF", kFffd + kFffd},                          // overlong
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // a surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF0\x9F\x98", kFffd},
  };
  for (const auto& c : cases) EXPECT_EQ(native_title(c.text), c.title) << testing::PrintToString(c.text);
}

TEST(NativeTitle, LongTextIsCutAtACharacterBoundaryWithAnEllipsis) {
  const std::string full(kNativeTitleMaxBytes, 'a');
  EXPECT_EQ(native_title(full), full);
  EXPECT_EQ(native_title(full + "a"), std::string(kNativeTitleMaxBytes - 3, 'a') + kEllipsis);

  struct Case {
    std::string text;
    std::string title;
  } cases[] = {
      // "é" is two bytes: the cut never splits one.
      {"a" +
           [] {
             std::string s;
             for (int i = 0; i < 4000; ++i) s += "\xC3\xA9";
             return s;
           }(),
       "a" +
           [] {
             std::string s;
             for (size_t i = 0; i < (kNativeTitleMaxBytes - 4) / 2; ++i) s += "\xC3\xA9";
             return s;
           }() +
           kEllipsis},
      // Replacements count as the three bytes they take.
      {std::string(kNativeTitleMaxBytes, '\xFF'),
       [] {
         std::string s;
         for (size_t i = 0; i < (kNativeTitleMaxBytes - 3) / 3; ++i) s += "\xEF\xBF\xBD";
         return s;
       }() +
           kEllipsis},
  };
  for (const auto& c : cases) {
    const std::string title = native_title(c.text);
    EXPECT_EQ(title, c.title);
    EXPECT_LE(title.size(), kNativeTitleMaxBytes);
  }

  const std::string huge(16u << 20, 'x');
  const std::string title = native_title("Talvo \xE2\x80\x94 " + huge);
  EXPECT_EQ(title.size(), kNativeTitleMaxBytes);
  EXPECT_EQ(title.substr(0, 13), "Talvo \xE2\x80\x94 xxx");
  EXPECT_EQ(title.substr(title.size() - 3), kEllipsis);
}

}  // namespace
