/*
 * Pins the "Key = value" text format from both sides. Writing appends one line per call to a
 * string, and the result is compared with an exact sample; reading mostly passes text through
 * PrepareKeyValueText first and then looks up one key. A failed lookup returns false and hands
 * back the caller's default, while a refused write leaves the output untouched. The locale test
 * changes process-wide state and has to put it back.
 */
#include "common/key_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace mv {
namespace {

// Shared by the byte, round-trip and locale tests, so a line added here needs its match in
// kSample. EXPECT is used because gtest's ASSERT macros need a function returning void.
std::string WriteSample() {
  std::string out;
  EXPECT_TRUE(WriteKeyValue(&out, "Type", "TX2B"));
  // Text is given once as a literal and once as std::string; both must come out quoted.
  EXPECT_TRUE(WriteKeyValue(&out, "Description", std::string("left bridge")));
  EXPECT_TRUE(WriteKeyValue(&out, "ScanInterval", 1000));
  EXPECT_TRUE(WriteKeyValue(&out, "Offset", 0.5));
  EXPECT_TRUE(WriteKeyValue(&out, "Gain", -0.25));
  EXPECT_TRUE(WriteKeyValue(&out, "Big", 1e20));
  EXPECT_TRUE(WriteKeyValue(&out, "Small", 1e-5));
  // Negative zero must lose its sign and be written as 0.
  EXPECT_TRUE(WriteKeyValue(&out, "Zero", -0.0));
  EXPECT_TRUE(WriteKeyValue(&out, "Note", ""));
  return out;
}

// The minus sign takes the place of the blank after "=", and the zero before the decimal point is
// dropped: 0.5 becomes " .5" and -0.25 becomes "-.25". Exponents carry a sign and at least two
// digits.
constexpr char kSample[] =
    "Type = \"TX2B\"\r\n"
    "Description = \"left bridge\"\r\n"
    "ScanInterval = 1000\r\n"
    "Offset = .5\r\n"
    "Gain =-.25\r\n"
    "Big = 1E+20\r\n"
    "Small = 1E-05\r\n"
    "Zero = 0\r\n"
    "Note = \"\"\r\n";

TEST(KeyValueTest, WritesLinesByteForByte) { EXPECT_EQ(WriteSample(), kSample); }

TEST(KeyValueTest, ReadsBackWhatWasWritten) {
  const std::string text = PrepareKeyValueText(WriteSample());
  // Starting note at "x" with "default" as fallback means an empty result can only come from the
  // stored empty text.
  std::string type, description, note = "x";
  double interval = 0, offset = 0, gain = 0, big = 0, small = 0;
  EXPECT_TRUE(ReadKeyValue(text, "Type", &type, "None"));
  EXPECT_TRUE(ReadKeyValue(text, "Description", &description, ""));
  EXPECT_TRUE(ReadKeyValue(text, "Note", &note, "default"));
  EXPECT_TRUE(ReadKeyValue(text, "ScanInterval", &interval, 1000));
  EXPECT_TRUE(ReadKeyValue(text, "Offset", &offset, 0));
  EXPECT_TRUE(ReadKeyValue(text, "Gain", &gain, 0));
  EXPECT_TRUE(ReadKeyValue(text, "Big", &big, 0));
  EXPECT_TRUE(ReadKeyValue(text, "Small", &small, 0));
  EXPECT_EQ(type, "TX2B");
  EXPECT_EQ(description, "left bridge");
  EXPECT_EQ(note, "");
  EXPECT_EQ(interval, 1000);
  EXPECT_EQ(offset, 0.5);
  EXPECT_EQ(gain, -0.25);
  EXPECT_EQ(big, 1e20);
  EXPECT_EQ(small, 1e-5);
}

// The process locale must not change the bytes: "." stays the decimal point.
// Runs under the first decimal-comma locale the machine has installed
// (scripts/test.sh generates de_DE.UTF-8); skips, saying so, without one.
TEST(KeyValueTest, DecimalPointIgnoresTheProcessLocale) {
  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "nl_NL.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) == nullptr) continue;
    // A locale being installed is not enough; its decimal point must really be a comma, or the
    // test would prove nothing.
    if (std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  }
  if (!comma) {
    // A tried locale without a comma may still be active here, so the saved one is restored before
    // the skip leaves the function.
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no decimal-comma locale installed (scripts/test.sh generates de_DE.UTF-8)";
  }
  // Writing and reading both run while the comma locale is active.
  const std::string written = WriteSample();
  double offset = 0;
  ReadKeyValue(PrepareKeyValueText(written), "Offset", &offset, 0);
  // Restored before the expectations, so no outcome below leaves the comma locale to later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(written, kSample);
  EXPECT_EQ(offset, 0.5);
}

// Blanks inside a number are skipped, so "1 000" gives 1000, and reading stops at the first
// character that does not fit, so "1,5" gives 1. A value with no leading number is 0 and still
// counts as found; the default is not used.
TEST(KeyValueTest, NumberLinesReadLeniently) {
  struct Row {
    const char* line;
    double expected;
  };
  const Row rows[] = {
      {"ScanInterval =-5", -5},   {"ScanInterval = .5", 0.5}, {"ScanInterval = 1,5", 1},
      {"ScanInterval = 1 000", 1000}, {"ScanInterval=2.5E3", 2500}, {"ScanInterval\t= 7", 7},
      {"ScanInterval = abc", 0},  {"ScanInterval = \"12\"", 0},
  };
  for (const Row& row : rows) {
    // Start value -1 and default 99 differ from each expected value, so an untouched or defaulted
    // result shows up.
    double value = -1;
    EXPECT_TRUE(ReadKeyValue(PrepareKeyValueText(row.line), "ScanInterval", &value, 99))
        << row.line;
    EXPECT_EQ(value, row.expected) << row.line;
  }
}

// Unquoted text is read as a number and written back in the file's number form, so 0.5 returns as
// ".5" and "abc" as "0". An opening quote without a closing one counts as not found.
TEST(KeyValueTest, TextLinesReadBetweenQuotesOrAsNumbers) {
  struct Row {
    const char* line;
    bool found;
    const char* expected;
  };
  const Row rows[] = {
      {"Description = \"Left \"Right\"", true, "Left "},  // cut at the inner quote
      {"Description = 12abc", true, "12"},
      {"Description = abc", true, "0"},
      {"Description = 0.5", true, ".5"},
      {"Description = \"unclosed", false, "dflt"},
      {"Description \"no equals\"", false, "dflt"},
  };
  for (const Row& row : rows) {
    std::string value = "before";
    EXPECT_EQ(ReadKeyValue(PrepareKeyValueText(row.line), "Description", &value, "dflt"),
              row.found)
        << row.line;
    EXPECT_EQ(value, row.expected) << row.line;
  }
}

TEST(KeyValueTest, KeysMatchWholeAndExactly) {
  // Both orders are tried so that neither a first nor a last prefix match can pass by luck.
  for (const char* file : {"Range = 3\nRangeUnit = 7\n", "RangeUnit = 7\nRange = 3\n"}) {
    const std::string text = PrepareKeyValueText(file);
    double range = 0, unit = 0, lower = 0;
    EXPECT_TRUE(ReadKeyValue(text, "Range", &range, -1)) << file;
    EXPECT_TRUE(ReadKeyValue(text, "RangeUnit", &unit, -1)) << file;
    EXPECT_FALSE(ReadKeyValue(text, "range", &lower, -1)) << "keys keep their case";
    EXPECT_EQ(range, 3);
    EXPECT_EQ(unit, 7);
    EXPECT_EQ(lower, -1);
  }
  double unit = 0;
  // The reverse case: a shorter key in the text must not satisfy a longer one.
  EXPECT_FALSE(ReadKeyValue(PrepareKeyValueText("Range = 3\n"), "RangeUnit", &unit, -1));
  EXPECT_EQ(unit, -1);
  // A key counts only at the start of a line.
  double range = 0;
  EXPECT_TRUE(ReadKeyValue(PrepareKeyValueText("OldRange = 9\nNote = Range = 8\nRange = 3\n"),
                           "Range", &range, -1));
  EXPECT_EQ(range, 3);
  EXPECT_FALSE(ReadKeyValue(PrepareKeyValueText("Note = Range = 8\n"), "Range", &range, -1));
}

// Each failing lookup has its own default, so a value left over from the step before cannot pass.
TEST(KeyValueTest, LinesWithoutEqualsOrEndGiveTheDefault) {
  double value = 0;
  // A key line without "=" does not borrow the value of the next line.
  EXPECT_FALSE(ReadKeyValue(PrepareKeyValueText("Range 5\nOther = 3\n"), "Range", &value, -1));
  EXPECT_EQ(value, -1);
  // The loader adds the final carriage return; a text without it has no line end.
  EXPECT_FALSE(ReadKeyValue("\rRange = 5", "Range", &value, -2));
  EXPECT_EQ(value, -2);
  // A later qualifying line is still found after one that does not qualify.
  EXPECT_TRUE(ReadKeyValue(PrepareKeyValueText("Range\nRange = 4\n"), "Range", &value, -3));
  EXPECT_EQ(value, 4);
  // An empty key is never found, even where a line begins with "=".
  EXPECT_FALSE(ReadKeyValue(PrepareKeyValueText("= 4\n"), "", &value, -4));
  EXPECT_EQ(value, -4);
}

// A half does not round up here: 2.5 gives 2. 3e10 is above the int32_t maximum of 2147483647, so
// the lookup fails and the default replaces the earlier 2.
TEST(KeyValueTest, WholeNumbersRoundAndRefuseOverflow) {
  int32_t value = 0;
  EXPECT_TRUE(ReadKeyValue(PrepareKeyValueText("Card = 2.5"), "Card", &value, -1));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(ReadKeyValue(PrepareKeyValueText("Card = 3e10"), "Card", &value, -1));
  EXPECT_EQ(value, -1);
}

TEST(KeyValueTest, RefusesLinesThatCouldNotBeReadBack) {
  // Starts with an earlier line so that the last check also catches a refused write that appended
  // part of a line or cleared the text.
  std::string out = "kept\r\n";
  EXPECT_FALSE(WriteKeyValue(&out, "", "x"));
  EXPECT_FALSE(WriteKeyValue(&out, "Two words", "x"));
  EXPECT_FALSE(WriteKeyValue(&out, "A=B", 1));
  // A line break in a text would plant a second key line.
  EXPECT_FALSE(WriteKeyValue(&out, "Description", "x\r\nScanInterval = 5"));
  EXPECT_FALSE(WriteKeyValue(&out, "Description", "x\ny"));
  // NaN and infinity are refused, so only finite numbers reach the text.
  EXPECT_FALSE(WriteKeyValue(&out, "Offset", std::nan("")));
  EXPECT_FALSE(WriteKeyValue(&out, "Offset", INFINITY));
  EXPECT_EQ(out, "kept\r\n");
}

}  // namespace
}  // namespace mv
