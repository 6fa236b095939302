/*
 * Checks the conversions between numbers and display text: fixed-width output, the choice of a
 * power of 1000 with its prefix letter, and the way back from text to number. FormatWithPrefix
 * joins the first two, scaling a value by an exponent and then writing it under the same width
 * rules. Each test runs a table of values, most of them at a limit or a rounding edge.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mv {
namespace {

// A default LocaleInfo already has "." as its decimal separator.
LocaleInfo Dot() { return LocaleInfo{}; }

LocaleInfo Comma() {
  LocaleInfo locale;
  locale.decimal_separator = ",";
  return locale;
}

struct FixedRow {
  double value;
  int16_t width;
  int16_t decimals;
  const char* expected;
};

TEST(FormatFixedWidthTest, TableOfValues) {
  // The value is rounded to the decimals asked for, then cut to sign, digits and separator within
  // width + 2 characters. Thus 1234.5678 becomes "+1234.568" and then "+1234.5", and a separator
  // left at the end is dropped. Only an integer part with more digits than the width turns into
  // "#" signs.
  const FixedRow rows[] = {
      {12.3456, 5, 3, "+12.346"},
      {1234.5678, 5, 3, "+1234.5"},   // cut to width + 2 characters
      {12345.6, 5, 3, "+12345"},      // width + 1 characters: no decimals
      {123456, 5, 3, "+#####"},
      {-123456, 5, 3, "-#####"},
      {-0.25, 5, 3, "-0.250"},        // "-" although the integer part is 0
      {99999.9, 5, 1, "+99999"},
      {999999, 5, 1, "+#####"},
      {0.0625, 5, 3, "+0.062"},       // halves round to the even digit
      {0.0635, 5, 3, "+0.064"},
      {2.5, 5, 0, "+2"},
      {-1.5, 5, 0, "-2"},
      {-0.4, 5, 1, "-0.4"},
      {-0.4, 5, 0, "+0"},             // the sign follows the rounded value
      {-0.04, 5, 1, "+0.0"},
      {0, 5, 5, "+0.0000"},
      {7, 1, 2, "+7"},
      {12, 1, 2, "+#"},
      {12, -3, 2, "+"},             // a negative width counts as 0
      {1.5, 5, 32767, "+1.5000"},
      {std::nan(""), 3, 1, "+###"},
      {-INFINITY, 3, 1, "-###"},
  };
  for (const FixedRow& row : rows) {
    EXPECT_EQ(FormatFixedWidth(row.value, row.width, row.decimals, Dot()), row.expected)
        << row.value << " width " << row.width << " decimals " << row.decimals;
  }
}

TEST(FormatFixedWidthTest, UsesTheLocaleDecimalSeparator) {
  EXPECT_EQ(FormatFixedWidth(12.3456, 5, 3, Comma()), "+12,346");
  LocaleInfo wide;
  wide.decimal_separator = "\xC2\xB7";  // a two-byte separator counts as one character
  // The result has 7 characters but 8 bytes, so the cut must count characters. The literal is
  // split because "5" would otherwise be read as part of the hex escape.
  EXPECT_EQ(FormatFixedWidth(1234.5678, 5, 3, wide), "+1234\xC2\xB7" "5");
}

struct ExponentRow {
  double value;
  const char* unit;
  double expected;
};

TEST(EngineeringExponentTest, TableOfValues) {
  // For plain units the exponent brings the value to at least 0.1 and below 10000: 9999 stays at
  // 0, 10000 gets 3. It is limited to -18 and 18, and 1e-30 counts as zero. Some units have rules
  // of their own: 50000 keeps 0 for "%" and "psi", and 0.01 "m/m" goes straight to -6.
  const ExponentRow rows[] = {
      {0, "-", 0},        {0.1, "-", 0},        {-0.05, "-", -3},   {1e-4, "-", -3},
      {9.99e-5, "-", -6}, {1, "-", 0},          {100, "-", 0},      {9999, "-", 0},
      {10000, "-", 3},    {9.99e6, "-", 3},     {1e7, "-", 6},      {-2.5e-7, "-", -6},
      {1e-19, "-", -18},  {1e-20, "-", -18},    {1e-30, "-", 0},    {1e30, "-", 18},
      {50000, "%", 0},    {150000, "%", 3},     {99999, "\xC2\xB0" "C", 0},
      {50000, "psi", 0},  {50000, "Pa", 3},     {0.01, "m/m", -6},  {0.5, "m/m", 0},
      {std::nan(""), "-", 0},
  };
  for (const ExponentRow& row : rows) {
    EXPECT_EQ(EngineeringExponent(row.value, row.unit), row.expected)
        << row.value << " " << row.unit;
  }
}

struct PrefixRow {
  double value;
  int16_t width;
  int16_t exponent;
  int16_t decimals;
  const char* expected;
};

TEST(FormatWithPrefixTest, TableOfValues) {
  // With -1 the width serves as the number of decimals: 12345.678 gets exponent 3, is written as
  // "+12.34568" and cut to "+12.345". At width 3, 1e6 fits neither as 1000000 nor as 1000 k, so it
  // moves on to 1.00 M. Without a prefix the space still follows the number.
  const PrefixRow rows[] = {
      {12345.678, 5, kAutomaticExponent, -1, "+12.345 k"},
      {0, 5, kAutomaticExponent, -1, "+0.0000 "},
      {0.0123, 5, kAutomaticExponent, -1, "+12.300 m"},
      {-2.5e-7, 5, kAutomaticExponent, -1, "-0.2500 \xC2\xB5"},
      {1e30, 5, kAutomaticExponent, -1, "+##### E"},
      {-1e30, 5, kAutomaticExponent, -1, "-##### E"},
      {12345678, 5, 3, 2, "+12345 k"},
      {1e6, 3, 0, 2, "+1.00 M"},        // too large for the width: next prefix
      {1500, 5, 4, 1, "+1.5 k"},        // exponents round toward zero to 3s
      {2e-20, 5, -30, 1, "+0.0 a"},     // and are limited to -18
  };
  for (const PrefixRow& row : rows) {
    // Both are passed by pointer, so each row needs its own copies. Negative decimals are replaced
    // by the width in the caller's variable.
    int16_t exponent = row.exponent;
    int16_t decimals = row.decimals;
    EXPECT_EQ(FormatWithPrefix(row.value, row.width, &exponent, &decimals, Dot()), row.expected)
        << row.value;
    EXPECT_EQ(exponent, row.exponent) << "the caller's exponent is kept";
    EXPECT_EQ(decimals, row.decimals < 0 ? row.width : row.decimals);
  }
}

TEST(PrefixExponentTest, ReadsNumbersWithPrefixLetters) {
  struct Row {
    const char* text;
    double expected;
  };
  // Both "u" and the micro sign mean 1e-6, and a final "E" is the prefix for 1e18, not an
  // unfinished exponent. Text that is no number, such as "4,7k" where the separator is ".", gives
  // 0 and still S_OK.
  const Row rows[] = {
      {"4.7 k", 4700}, {"12u", 1.2e-5}, {"1\xC2\xB5", 1e-6}, {" 3 M ", 3e6},
      {"-2.5", -2.5},  {"abc", 0},      {"k", 0},            {"4,7k", 0},
      {"1E", 1e18},    {"5a", 5e-18},
  };
  for (const Row& row : rows) {
    double value = -1;
    EXPECT_EQ(PrefixExponent(row.text, Dot(), &value), S_OK) << row.text;
    EXPECT_DOUBLE_EQ(value, row.expected) << row.text;
  }
  double value = -1;
  EXPECT_EQ(PrefixExponent("2,5 m", Comma(), &value), S_OK);
  EXPECT_DOUBLE_EQ(value, 0.0025);
}

TEST(PrefixExponentTest, EmptyTextIsAnInvalidArgument) {
  for (const char* text : {"", "   "}) {
    // On an error the caller's value must stay, unlike for "abc", which sets it to 0.
    double value = 42;
    EXPECT_EQ(PrefixExponent(text, Dot(), &value), E_INVALIDARG);
    EXPECT_EQ(value, 42);
  }
}

TEST(ParseDecimalTest, ReadsTheNumberAtTheEnd) {
  struct Row {
    const char* text;
    float expected;
  };
  // Letters before the number are skipped, but letters after it give 0, and of "V1.2.3" only 1.2
  // is read. A text of digits alone is a case apart: "123" gives 1.23e-6, while "Rev 7" gives 7.
  const Row rows[] = {
      {"V1.23", 1.23f}, {"FW 2.10", 2.1f}, {"123", 1.23e-6f}, {"", 0.0f},
      {"V", 0.0f},      {"V1.2.3", 1.2f},  {"1.5x", 0.0f},    {"Rev 7", 7.0f},
  };
  for (const Row& row : rows) EXPECT_FLOAT_EQ(ParseDecimal(row.text), row.expected) << row.text;
}

}  // namespace
}  // namespace mv
