/*
 * Turns a parameter's single value into the text of its grid cell and a pasted field back into a
 * value, choosing the rule by the parameter's VarType. ParameterCellText serves the first
 * direction; ReadPastedField serves the second and also returns the text the cell then shows,
 * built with the same prefix format and list lookups. Numbers are read and written by the locale
 * passed in. The code keeps no state, so calls may come in whatever order.
 */
#include "app/views/tree_settings/parameter_cell_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/number_format.h"
#include "common/number_text.h"
#include "common/server_types.h"
#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {

namespace {

// Rounds in the current floating-point mode, by default halves to even: 2.5 gives 2 and 3.5 gives
// 4.
int32_t NearestWhole(float value) {
  const double r = std::nearbyint(static_cast<double>(value));
  // Written as a negated range test so that NaN, for which both comparisons are false, also ends
  // here; converting such a value to int32_t would be undefined.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(r);
}

// A field read as a 16-bit whole number by the locale's rules (halves to
// the even neighbour); nullopt when it is none.
std::optional<int16_t> FieldAsInt16(std::string_view field, const LocaleInfo& locale) {
  double number = 0;
  if (!ParseLocaleNumber(field, locale.decimal_separator, &number)) return std::nullopt;
  const double r = RoundHalfEven(number);
  // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
  // and is refused.
  if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(r);
}

}  // namespace

std::string PrefixedNumberText(double value, const LocaleInfo& locale) {
  int16_t exponent = kAutomaticExponent;
  int16_t decimals = -1;
  return FormatWithPrefix(value, 5, &exponent, &decimals, locale);
}

std::optional<std::string> ParameterCellText(const clsSettParameter& parameter, float value,
                                             const std::string& text, clsBasicChannel& channel,
                                             const LocaleInfo& locale) {
  switch (parameter.VarType) {
    case kParamDecimal:
      return PrefixedNumberText(value, locale);
    case kParamChoice:
      return parameter.SelectionText(NearestWhole(value));
    case kParamText:
      return text;
    case kParamCodedList:
      for (int32_t i = parameter.IntMin; i <= parameter.IntMax; ++i) {
        // The index i links the value list and the text list. With equal values the lowest index
        // wins.
        if (parameter.CollectionVal(i) == value) return parameter.SelectionText(i);
      }
      return std::nullopt;
    case kParamChannelList:
      return channel.GetListItemName(parameter.id, NearestWhole(value));
    default:
      return std::string();
  }
}

float ReadTypedNumber(std::string_view text, const LocaleInfo& locale) {
  double value = 0;
  // A blank text is refused by the reader; it reads as 0 like any text that
  // is no number.
  if (FAILED(PrefixExponent(text, locale, &value))) return 0;
  return static_cast<float>(value);
}

float ClampToLimits(float value, const clsSettParameter& parameter) {
  // NaN fails both comparisons and passes through unchanged. Should the limits cross, the upper
  // one wins, because it is applied last.
  if (value < parameter.FloatMin) value = parameter.FloatMin;
  if (value > parameter.FloatMax) value = parameter.FloatMax;
  return value;
}

std::string GeneralNumberText(float value, const LocaleInfo& locale) {
  char buffer[48];
  // Seven significant digits, trailing zeros dropped: 1234567 stays "1234567", while 12345678
  // becomes "1.234568E+07".
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  std::string text = buffer;
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, locale.decimal_separator);
  return text;
}

std::optional<PastedCell> ReadPastedField(const clsSettParameter& p, std::string_view field,
                                          clsBasicChannel* channel, const LocaleInfo& locale) {
  switch (p.VarType) {
    case kParamDecimal: {
      // Clamping comes before formatting, so the text shows the value the channel gets. A field
      // that is no number reads as 0 and is clamped too: with limits 1 to 10 it gives 1.
      const float v = ClampToLimits(ReadTypedNumber(field, locale), p);
      return PastedCell{v, PrefixedNumberText(v, locale)};
    }
    case kParamChoice: {
      // One below the range stands for "no entry found yet" and survives when neither number nor
      // text matches.
      int32_t n = p.IntMin - 1;
      if (const auto number = FieldAsInt16(field, locale)) n = *number;
      // A number outside the range still gets a try as a text: with range 0 to 3, the field "50"
      // can match an entry that reads "50". A number inside the range is taken as the index at
      // once.
      if (n < p.IntMin || n > p.IntMax) {
        for (int32_t i = p.IntMin; i <= p.IntMax; ++i) {
          if (EqualsNoCase(p.SelectionText(i), field)) {
            n = i;
            break;
          }
        }
      }
      if (n < p.IntMin || n > p.IntMax) return std::nullopt;
      return PastedCell{static_cast<float>(n), p.SelectionText(n)};
    }
    case kParamCodedList: {
      const int32_t n = FieldAsInt16(field, locale).value_or(-10000);
      // Values are searched before texts, and the field has been rounded by then, so "2.5" looks
      // for the value 2.
      for (int32_t i = p.IntMin; i <= p.IntMax; ++i) {
        if (p.CollectionVal(i) == static_cast<float>(n)) {
          return PastedCell{p.CollectionVal(i), p.SelectionText(i)};
        }
      }
      for (int32_t i = p.IntMin; i <= p.IntMax; ++i) {
        if (EqualsNoCase(p.SelectionText(i), field)) {
          return PastedCell{p.CollectionVal(i), p.SelectionText(i)};
        }
      }
      return std::nullopt;
    }
    case kParamChannelList: {
      if (channel == nullptr) return std::nullopt;
      const int32_t n = FieldAsInt16(field, locale).value_or(-10000);
      std::vector<int16_t> values;
      std::vector<std::string> texts;
      const int32_t count = channel->GetListItems(p.id, &values, &texts);
      // Bounds the search by the reported count and by both vectors, so that neither index below
      // runs past its end.
      const int32_t known = std::min<int32_t>(
          count, static_cast<int32_t>(std::min(values.size(), texts.size())));
      int32_t match = -1;
      for (int32_t j = 0; j < known && match < 0; ++j) {
        if (values[j] == n) match = j;
      }
      for (int32_t j = 0; j < known && match < 0; ++j) {
        if (EqualsNoCase(texts[j], field)) match = j;
      }
      // The order of the test matters: match must be known to be an index before values is read
      // with it. An entry valued -1 is refused even when its text matched.
      if (match < 0 || values[match] == -1) return std::nullopt;
      return PastedCell{static_cast<float>(values[match]), texts[match]};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace mv
