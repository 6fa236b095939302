#ifndef MV_COMMON_NUMBER_TEXT_H_
#define MV_COMMON_NUMBER_TEXT_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// Low-level number <-> text conversions shared by the settings-file, number
// formatting and parameter-description routines. None of them depends on the
// process locale: the C library's locale-aware conversions are never used, so
// a German desktop cannot turn "0.5" into 5.

// Reads the number at the start of `text` the lenient way settings files are
// read: blanks, tabs and line feeds are skipped wherever they stand, "." is
// the decimal point, an exponent ("E", "e", "D" or "d", optional sign, digits)
// may follow, and reading stops at the first character that cannot continue
// the number ("1,5" reads as 1, "12abc" as 12). Text without a leading number
// gives 0; so does a number too large for a double.
double LeadingNumber(std::string_view text);

// The standard text of a number as it is written into key = value text: up to
// 15 significant digits, "." as decimal point, exponent form ("1E+20",
// "1E-05") for very large and very small values, no zero before the point of
// a fraction, and a leading blank when the value is not negative
// (1000 -> " 1000", 0.5 -> " .5", -0.25 -> "-.25", -0.0 -> " 0").
// `value` must be finite.
std::string StandardNumberText(double value);

// Strict conversion of a whole number: optional blanks around, an optional
// sign, digits, optionally "." and further digits (the value is then rounded
// half to even). False when the text is anything else or the value does not
// fit into 32 bits; *value is left unchanged then.
[[nodiscard]] bool ParseWholeNumber(std::string_view text, int32_t* value);

// An integer of type T that is the whole of `text`, in decimal digits with a
// leading "-" for negative numbers; no blanks, no sign "+". False when the
// text is anything else or the value does not fit T.
template <typename T>
bool ParseInteger(std::string_view text, T* value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

// Strict conversion of a decimal number written with `decimal_separator`:
// optional blanks around, optional sign, digits with at most one separator,
// an optional exponent. False when the text is anything else or the value is
// not finite; *value is left unchanged then.
[[nodiscard]] bool ParseLocaleNumber(std::string_view text, std::string_view decimal_separator,
                                     double* value);

// The first `count` characters of UTF-8 `text` (whole code points; a
// negative count gives ""). Texts shorter than that are returned unchanged.
std::string Utf8Prefix(std::string_view text, int count);

}  // namespace mv

#endif  // MV_COMMON_NUMBER_TEXT_H_
