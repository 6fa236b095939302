#ifndef MV_COMMON_LOCALE_INFO_H_
#define MV_COMMON_LOCALE_INFO_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// Short-date orders of the user locale.
inline constexpr int16_t kDateOrderMonthDayYear = 0;
inline constexpr int16_t kDateOrderDayMonthYear = 1;
inline constexpr int16_t kDateOrderYearMonthDay = 2;

// The user-locale separators and date order that every number and time shown
// to the user follows (the program-wide gTimeSeparator, gDateSeparator,
// gDecimalSeparator, gListSeparator and gDateOrder). Read once at start;
// each separator holds at most 3 characters. The defaults are those of the
// "C" locale.
struct LocaleInfo {
  std::string time_separator = ":";
  std::string date_separator = "/";
  std::string decimal_separator = ".";
  std::string list_separator = ",";
  int16_t date_order = kDateOrderMonthDayYear;
};

// Derives the separators from a locale's own descriptions: its radix
// character (RADIXCHAR), its date format (D_FMT, e.g. "%d.%m.%Y") and its time
// format (T_FMT, e.g. "%H:%M:%S"). The date and time separators are the text
// between the first two fields of each format; the date order follows the
// order of day, month and year. The list separator is ";" where the decimal
// separator is "," (so lists of numbers stay readable) and "," otherwise. A
// format without two recognisable fields keeps the defaults.
LocaleInfo LocaleInfoFromFormats(std::string_view radix, std::string_view date_format,
                                 std::string_view time_format);

// Fills `info` from the named locale ("" = the user's locale as the
// environment selects it: LC_ALL, LC_NUMERIC / LC_TIME, LANG). Does not
// change the process locale. False, with `info` unchanged, when the locale is
// not installed.
bool ReadLocaleSeparatorsFor(const std::string& locale_name, LocaleInfo* info);

// The user's locale values (ReadLocaleSeparatorsFor("")), or the defaults
// when the user's locale is not installed.
LocaleInfo ReadLocaleSeparators();

}  // namespace mv

#endif  // MV_COMMON_LOCALE_INFO_H_
