#ifndef MV_COMMON_NUMBER_FORMAT_H_
#define MV_COMMON_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/locale_info.h"
#include "common/server_types.h"
#include "platform/hresult.h"

namespace mv {

// Numbers as the tables, dialogs and logs show them: fixed-width signed texts
// and engineering notation with an SI prefix letter.

// The prefix letter of an exponent (a multiple of 3 within -18 .. 18):
// "a" for -18 … "µ" for -6, " " for 0, … "E" for 18.
std::string PrefixLetter(int exponent);

// `value` rounded to `decimals` places (halves to the even digit) as a signed
// text of at most `width` digits before the decimal separator: "+12.346" for
// (12.3456, 5, 3). The sign always shows and follows the rounded value, so a
// value that rounds to zero shows "+" ("+0" for -0.4 with no decimals) while
// -0.4 with one decimal shows "-0.4". When the integer part has exactly
// width + 1 characters with its sign, or no decimals are asked for, the
// decimals are left out; when it is longer, the sign is followed by `width`
// "#" characters. The text is cut to width + 2 characters in all. A negative
// width counts as 0, a negative number of decimals as 0 and more than 300 as
// 300; a value that is not a number shows "+" and "#" characters.
std::string FormatFixedWidth(double value, int16_t width, int16_t decimals,
                             const LocaleInfo& locale);

// The power of ten, a multiple of 3 within -18 .. 18, under which `value` is
// shown with `unit`: no prefix from 0.1 up to below 10000; 10000 <= |v| <
// 10^7 gives 3, 10^-4 <= |v| < 0.1 gives -3, and so on. The units "%", "°C",
// "inch", "t", "K", "lbs", "ppm" and "psi" keep no prefix below 100000, and
// "m/m" shows values below 0.1 in millionths (-6). Pass "-" for the general
// rule.
double EngineeringExponent(double value, std::string_view unit);

// `value` as a fixed-width text (FormatFixedWidth) in units of 10^exponent
// followed by a blank and the prefix letter: "+12.345 k" for 12345.678 with
// width 5, exponent kAutomaticExponent and decimals -1. Needs: `exponent` and
// `decimals` non-null. A negative *decimals is replaced by `width` in the
// caller's variable; *exponent is read only (kAutomaticExponent chooses the
// exponent from the value; others are limited to -18 .. 18 and rounded toward
// zero to a multiple of 3). Values too large for the width move to a larger
// prefix, up to "E"; beyond that they show as "#" characters.
std::string FormatWithPrefix(double value, int16_t width, int16_t* exponent, int16_t* decimals,
                             const LocaleInfo& locale);

// Reads a number with an optional trailing prefix letter ("4.7 k" -> 4700,
// "12u" -> 1.2e-5, "u" counting as "µ"), written with the locale's decimal
// separator. Text that is no number gives 0. Returns E_INVALIDARG for an
// empty or blank text, leaving *value unchanged; S_OK otherwise.
[[nodiscard]] HRESULT PrefixExponent(std::string_view text, const LocaleInfo& locale,
                                     double* value);

// The number at the end of a firmware version text, "." as the decimal point
// whatever the locale: "V1.23" -> 1.23, "FW 2.10" -> 2.1. A text made only of
// digits and dots (or empty) is read as a number divided by 100000000
// ("123" -> 1.23e-6). A number beyond the range of a single gives 0.
float ParseDecimal(std::string_view text);

}  // namespace mv

#endif  // MV_COMMON_NUMBER_FORMAT_H_
