#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// The last code point of each encoded length, the first of the next, and
// numbers that are no code point.
TEST(Utf8Test, EachLengthAndNoCodePoint) {
  const struct {
    int32_t code;
    std::string bytes;
  } kCases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},
      {-1, ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.bytes, Utf8Of(c.code)) << std::hex << c.code;
}

}  // namespace
}  // namespace mv
