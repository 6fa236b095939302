/*
 * Turns a number into a short text with an SI prefix: it settles the exponent, scales the value,
 * raises the prefix until the digits suffice, then formats.
 */
#include "trips_control/prefix_value.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "platform/ascii.h"
#include "trips_control/trip_record.h"

namespace mv {

std::string FormatPrefixValue(double value, int16_t digits, int16_t exponent,
                              const LocaleInfo& locale) {
  const int d = std::max<int>(digits, 1);
  int e = exponent;
  if (e == kAutoExponent) {
    const double automatic = EngineeringExponent(value, "-");
    // Limited before the cast, since converting an out-of-range double to int is undefined.
    e = std::isfinite(automatic) ? static_cast<int>(std::clamp(automatic, -32768.0, 32767.0)) : 0;
  }
  e = std::clamp(e, -18, 18);
  e = (e / 3) * 3;
  double s = value / std::pow(10.0, e);
  const double limit = std::pow(10.0, d);
  // With 2 digits and exponent 0, 123456 becomes 123.456 at 3, still not below 100, then 0.123456
  // at 6.
  while (!(-limit < s && s < limit) && e < 18) {
    e += 3;
    s *= 0.001;
  }
  std::string text;
  if (s <= -limit) {
    text = "-" + std::string(static_cast<size_t>(d), '#');
  } else if (s >= limit) {
    text = "+" + std::string(static_cast<size_t>(d), '#');
  } else {
    text = FormatFixedWidth(s, static_cast<int16_t>(d), static_cast<int16_t>(d), locale);
  }
  // Two characters beyond the digits leave room for the sign and the decimal point: "+12.50" for 4
  // digits.
  std::string result = std::string(Trim(text.substr(0, static_cast<size_t>(d) + 2), kSpaces)) + " ";
  if (e != 0) result += PrefixLetter(e);
  return result;
}

}  // namespace mv
