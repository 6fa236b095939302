#include "trips_control/prefix_value.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

struct Case {
  double value;
  int16_t digits;
  int16_t exponent;
  const char* text;
};

TEST(FormatPrefixValue, Table) {
  const Case cases[] = {
      {12.5, 4, 0, "+12.50 "},
      {12500, 4, 3, "+12.50 k"},
      {123456, 4, 0, "+123.4 k"},   // moves to kilo to fit
      {0.0125, 4, -3, "+12.50 m"},
      {1234.5, 4, 0, "+1234 "},     // no room for decimals
      {99999, 4, 0, "+99.99 k"},
      {-1e30, 4, 0, "-#### E"},
      {1e30, 4, 0, "+#### E"},
      {-0.5, 4, 0, "-0.500 "},
      {12500, 4, 252, "+12.50 k"},  // automatic exponent
      {12500, 4, 4, "+12.50 k"},    // rounded toward zero to a multiple of 3
      {5e-20, 3, -30, "+0.05 a"},  // limited to -18
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, FormatPrefixValue(c.value, c.digits, c.exponent, LocaleInfo{}))
        << c.value << " digits " << c.digits << " exponent " << c.exponent;
  }
}

TEST(FormatPrefixValue, UsesLocaleDecimalSeparator) {
  LocaleInfo german;
  german.decimal_separator = ",";
  EXPECT_EQ("+12,50 k", FormatPrefixValue(12500, 4, 3, german));
}

}  // namespace
}  // namespace mv
