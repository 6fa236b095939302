/*
 * Checks how separators and date order are derived from a locale's radix character and its
 * strftime-style formats, first from literal formats and then through a locale looked up by name.
 */
#include "common/locale_info.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(LocaleInfoTest, DerivedFromTheLocaleFormats) {
  struct Row {
    const char* radix;
    const char* date_format;
    const char* time_format;
    const char* date_sep;
    const char* time_sep;
    const char* decimal;
    const char* list;
    int16_t order;
  };
  // The list separator is ";" when the radix is ",", otherwise ",". The date separator is the
  // whole text between two fields, hence ". " for "%Y. %m. %d.", and the E and O modifiers are
  // skipped. A format with a single field has no separator and gives the defaults, and a radix
  // longer than three characters is cut, "abcd" to "abc".
  const Row rows[] = {
      {",", "%d.%m.%Y", "%H:%M:%S", ".", ":", ",", ";", kDateOrderDayMonthYear},
      {".", "%m/%d/%y", "%r", "/", ":", ".", ",", kDateOrderMonthDayYear},
      {".", "%F", "%T", "-", ":", ".", ",", kDateOrderYearMonthDay},
      {",", "%d-%m-%Y", "%H.%M.%S", "-", ".", ",", ";", kDateOrderDayMonthYear},
      {",", "%e/%m/%Y", "%k:%M", "/", ":", ",", ";", kDateOrderDayMonthYear},
      {",", "%Od.%Om.%EY", "%OH:%OM", ".", ":", ",", ";", kDateOrderDayMonthYear},
      {",", "%Y. %m. %d.", "%H:%M:%S", ". ", ":", ",", ";", kDateOrderYearMonthDay},
      {"", "", "", "/", ":", ".", ",", kDateOrderMonthDayYear},  // nothing usable
      {"abcd", "%Y", "%H", "/", ":", "abc", ",", kDateOrderMonthDayYear},
  };
  for (const Row& row : rows) {
    const LocaleInfo info = LocaleInfoFromFormats(row.radix, row.date_format, row.time_format);
    EXPECT_EQ(info.date_separator, row.date_sep) << row.date_format;
    EXPECT_EQ(info.time_separator, row.time_sep) << row.time_format;
    EXPECT_EQ(info.decimal_separator, row.decimal) << row.radix;
    EXPECT_EQ(info.list_separator, row.list) << row.radix;
    EXPECT_EQ(info.date_order, row.order) << row.date_format;
  }
}

TEST(LocaleInfoTest, ReadsInstalledLocalesOnly) {
  LocaleInfo info;
  // No locale gives "?", so it shows whether the call wrote the field.
  info.decimal_separator = "?";
  ASSERT_TRUE(ReadLocaleSeparatorsFor("C", &info));
  EXPECT_EQ(info.decimal_separator, ".");
  EXPECT_EQ(info.date_separator, "/");
  EXPECT_EQ(info.time_separator, ":");
  EXPECT_EQ(info.date_order, kDateOrderMonthDayYear);

  // Set again because the successful call replaced it; a failed call must leave the caller's data
  // alone.
  info.decimal_separator = "?";
  EXPECT_FALSE(ReadLocaleSeparatorsFor("xx_NOWHERE.UTF-8", &info));
  EXPECT_EQ(info.decimal_separator, "?");
}

}  // namespace
}  // namespace mv
