/*
 * Reads numbers out of the comma lists a logger control reports, independent of the locale.
 * CommaFields cuts the text into views, which stay valid only as long as the text itself, and the
 * Field functions turn one view into a number. Bad input gives a usable value instead of an error.
 */
#include "app/devices/logger/logger_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {
namespace {

// The limits are compared as doubles before the cast, because casting a double outside the
// integer's range is undefined. For int16_t, 40000 gives 32767 and 2.5 gives 2.
template <typename T>
T Held(double value) {
  const double r = RoundHalfEven(value);
  if (r <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

}  // namespace

double FieldNumber(std::string_view field) {
  std::string_view text = Trim(field, kSpacesAndTabs);
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading "+".
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  // from_chars leaves the value unchanged when out of range, so a negative exponent in the text
  // tells too small from too large.
  if (error == std::errc::result_out_of_range) {
    // Too small reads 0, too large the largest double.
    const bool tiny = text.find("e-") != std::string_view::npos ||
                      text.find("E-") != std::string_view::npos;
    value = tiny ? 0 : std::numeric_limits<double>::max();
  } else if (error != std::errc() || !std::isfinite(value)) {
    // from_chars also accepts "inf" and "nan"; both read as 0, like text without a number.
    return 0;
  }
  return negative ? -value : value;
}

int16_t FieldInt16(std::string_view field) { return Held<int16_t>(FieldNumber(field)); }

int32_t FieldInt32(std::string_view field) { return Held<int32_t>(FieldNumber(field)); }

std::vector<std::string_view> CommaFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos;
       comma = text.find(',', start)) {
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // The rest after the last comma is always added, so the result has at least one field.
  fields.push_back(text.substr(start));
  return fields;
}

}  // namespace mv
