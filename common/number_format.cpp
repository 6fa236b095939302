/*
 * Turns doubles into signed fixed-width texts and into engineering notation with a prefix letter,
 * and reads such texts back. FormatWithPrefix is the top of the output path: it picks an exponent
 * through EngineeringExponent, scales the value, lets FormatFixedWidth write the digits and
 * appends the letter. PrefixExponent goes the other way, using the same prefix table. The
 * functions share only constants, so they may be called in any order.
 */
#include "common/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {

namespace {

constexpr int kMinExponent = -18;
constexpr int kMaxExponent = 18;
// More decimals than a double can carry; keeps 10^decimals finite.
constexpr int kMaxDecimals = 300;

// Prefix letters from exponent -18 to 18 in steps of 3; a blank for none.
constexpr std::array<std::string_view, 13> kPrefixes = {
    "a", "f", "p", "n", "\xC2\xB5", "m", " ", "k", "M", "G", "T", "P", "E"};

// Units whose values read best without a prefix up to 100000.
constexpr std::array<std::string_view, 8> kPlainUnits = {
    "%", "\xC2\xB0" "C", "inch", "t", "K", "lbs", "ppm", "psi"};

int LimitExponent(int exponent) {
  // Integer division cuts toward zero, so -7 becomes -6 and 20 becomes 18. The result is a
  // multiple of 3 within the limits, which keeps PrefixLetter's table index within 0 .. 12.
  return std::clamp(exponent, kMinExponent, kMaxExponent) / 3 * 3;
}

// The n with 10^n <= a < 10^(n+1), for a > 0. log10 alone can land one off
// at exact powers of ten; the comparison settles it.
int Decade(double a) {
  int n = static_cast<int>(std::floor(std::log10(a)));
  if (std::pow(10.0, n) > a) {
    --n;
  } else if (std::pow(10.0, n + 1) <= a) {
    ++n;
  }
  return n;
}

// Rounds toward minus infinity, where plain division would round toward zero: -1 gives -1 and -4
// gives -2.
int FloorDiv3(int n) { return n >= 0 ? n / 3 : -((-n + 2) / 3); }

std::string WholeDigits(double non_negative_whole) {
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), non_negative_whole,
                                    std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string PrefixLetter(int exponent) {
  return std::string(kPrefixes[(LimitExponent(exponent) - kMinExponent) / 3]);
}

std::string FormatFixedWidth(double value, int16_t width_in, int16_t decimals_in,
                             const LocaleInfo& locale) {
  const int width = std::max<int>(0, width_in);
  const int decimals = std::clamp<int>(decimals_in, 0, kMaxDecimals);
  const std::string overflow(width, '#');
  if (std::isnan(value)) return "+" + overflow;
  if (std::isinf(value)) return (value < 0 ? "-" : "+") + overflow;

  double rounded = value;
  const double scale = std::pow(10.0, decimals);
  // When scaling would overflow, the value stays unrounded; a double that large has no decimals to
  // lose.
  if (std::isfinite(value * scale)) rounded = RoundHalfEven(value * scale) / scale;
  if (!std::isfinite(rounded)) rounded = value;
  const double whole = std::trunc(rounded);
  const std::string sign = rounded < 0 ? "-" : "+";
  const std::string s = sign + WholeDigits(std::fabs(whole));

  const size_t length = s.size();
  // The length includes the sign, so width + 1 characters means exactly `width` digits, which
  // still fit.
  if (length > static_cast<size_t>(width) + 1) return sign + overflow;
  if (length <= static_cast<size_t>(width) && decimals >= 1) {
    const double fraction = std::trunc(std::fabs(scale * (rounded - whole)) + 0.5);
    std::string digits = WholeDigits(fraction);
    // The fraction was turned into a whole number and lost its leading zeros: 1.05 with two
    // decimals gives "5", which must become "05".
    if (digits.size() < static_cast<size_t>(decimals)) {
      digits.insert(0, decimals - digits.size(), '0');
    }
    return Utf8Prefix(s + locale.decimal_separator + digits, width + 2);
  }
  return s;
}

double EngineeringExponent(double value, std::string_view unit) {
  double a = std::fabs(value);
  if (std::isnan(a)) return 0;
  // The cap brings infinity down to a finite value, since Decade converts a logarithm to int.
  a = std::min(a, 1e25);
  if (a < 100000 && std::find(kPlainUnits.begin(), kPlainUnits.end(), unit) != kPlainUnits.end()) {
    return 0;
  }
  if (unit == "m/m" && a < 0.1) return -6;
  // Catches zero as well, whose logarithm is not finite. The "m/m" rule stands before this, so
  // zero gets -6 there.
  if (a < 1e-25) return 0;
  if (a >= 1 && a <= 100) return 0;
  const int decade = Decade(a);
  // The shift by one sets where prefixes change. 5000 has decade 3, and (3 - 1) / 3 gives 0; 20000
  // has decade 4 and gives 3. Below 1, 0.1 has decade -1 and gives 0, while 0.05 has decade -2 and
  // gives -3.
  const int exponent = a < 1 ? 3 * FloorDiv3(decade + 1) : 3 * FloorDiv3(decade - 1);
  return LimitExponent(exponent);
}

std::string FormatWithPrefix(double value, int16_t width, int16_t* exponent, int16_t* decimals,
                             const LocaleInfo& locale) {
  if (*decimals < 0) *decimals = width;
  int e = *exponent;
  if (e == kAutomaticExponent) e = static_cast<int>(EngineeringExponent(value, "-"));
  e = LimitExponent(e);

  const int digits = std::max<int>(0, width);
  double x = value / std::pow(10.0, e);
  const double limit = std::pow(10.0, digits);
  // Below four digits the prefix still steps only from 1000 on, so 500 with width 2 keeps its
  // prefix and shows as "+##".
  const double step_limit = digits > 3 ? limit : 1000.0;
  // Starting from exponent 0 with width 5, 12345678 reaches the limit of 100000, so it becomes
  // 12345.678 with exponent 3. A NaN fails both comparisons and goes on to FormatFixedWidth.
  while ((x <= -step_limit || x >= step_limit) && e < kMaxExponent) {
    x *= 0.001;
    e += 3;
  }
  std::string s;
  if (x <= -limit || x >= limit) {
    s.assign(1, x < 0 ? '-' : '+');
    s.append(static_cast<size_t>(digits), '#');
  } else {
    s = FormatFixedWidth(x, width, *decimals, locale);
  }
  s = std::string(Trim(Utf8Prefix(s, digits + 2), kSpaces));
  s += ' ';
  s += PrefixLetter(e);
  // Exponent 0 has a blank as its letter, which would double the separating blank; one of them is
  // kept.
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "  ") == 0) s.pop_back();
  return s;
}

HRESULT PrefixExponent(std::string_view text, const LocaleInfo& locale, double* value) {
  std::string_view s = Trim(text, kSpaces);
  if (s.empty()) return E_INVALIDARG;
  int exponent = 0;
  size_t suffix = 0;
  // "u" is not in the prefix table, so it is matched before the search.
  if (s.back() == 'u') {
    exponent = -6;
    suffix = 1;
  } else {
    for (size_t i = 0; i < kPrefixes.size(); ++i) {
      const std::string_view letter = kPrefixes[i];
      if (letter != " " && s.size() >= letter.size() &&
          s.substr(s.size() - letter.size()) == letter) {
        exponent = static_cast<int>(i) * 3 + kMinExponent;
        suffix = letter.size();
        break;
      }
    }
  }
  // A final "E" has been taken as a prefix by now, so "2E" reads as 2 * 10^18, while "1e3" keeps
  // its exponent and reads as 1000.
  s = Trim(s.substr(0, s.size() - suffix), kSpaces);
  double number = 0;
  if (!ParseLocaleNumber(s, locale.decimal_separator, &number)) {
    *value = 0;
    return S_OK;
  }
  // Dividing by the exact power keeps "12u" at the nearest double of 1.2e-5.
  *value = exponent < 0 ? number / std::pow(10.0, -exponent) : number * std::pow(10.0, exponent);
  return S_OK;
}

float ParseDecimal(std::string_view text) {
  size_t start = text.size();
  // Walks back over the trailing digits and dots. A text ending in another character leaves
  // nothing to read and gives 0.
  while (start > 0 && ((text[start - 1] >= '0' && text[start - 1] <= '9') || text[start - 1] == '.')) {
    --start;
  }
  const double number =
      start > 0 ? LeadingNumber(text.substr(start)) : LeadingNumber(text) / 100000000.0;
  // Converting a double outside the range of float is undefined, so the check comes before the
  // cast.
  if (std::fabs(number) > std::numeric_limits<float>::max()) return 0;
  return static_cast<float>(number);
}

}  // namespace mv
