/*
 * Turns the channel table's intervals, values and qualities into cell texts and colours, and reads
 * typed texts back. The functions keep no state: locale and unit choice come in as arguments, so a
 * text has to be read with the locale it was written in. Writing and reading an interval both
 * divide 1000 by a positive number to pass between milliseconds and hertz, and let 0 or less
 * through undivided.
 */
#include "app/views/display/channel_cell_text.h"

#include <algorithm>

#include "app/views/display/channel_grid.h"
#include "common/number_format.h"
#include "common/number_text.h"

namespace mv {
namespace {

constexpr int16_t kIntervalWidth = 15;

bool HoldsAuto(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("auto") != std::string::npos;
}

}  // namespace

std::string IntervalText(double interval_ms, bool show_hz, const LocaleInfo& locale) {
  // The added 0.01 ms stays below the last decimal shown: 20 ms becomes 0.02001 and reads 0.0200.
  if (!show_hz) return FormatFixedWidth((interval_ms + 0.01) / 1000.0, kIntervalWidth, 4, locale);
  const double hz = interval_ms > 0 ? 1000.0 / interval_ms : interval_ms;
  return FormatFixedWidth(hz + 0.001, kIntervalWidth, 2, locale);
}

std::string RateIntervalText(double rate_hz, bool show_hz, const LocaleInfo& locale) {
  if (show_hz) return FormatFixedWidth(rate_hz + 0.001, kIntervalWidth, 2, locale);
  const double interval = rate_hz > 0 ? 1000.0 / rate_hz : rate_hz;
  return FormatFixedWidth((interval + 0.01) / 1000.0, kIntervalWidth, 4, locale);
}

std::string ValueText(double value, int16_t digits, int16_t exponent, int16_t decimals,
                      const std::string& units, const LocaleInfo& locale) {
  return FormatWithPrefix(value, digits, &exponent, &decimals, locale) + units;
}

uint32_t ValueColour(int32_t item_data, bool flag, uint8_t quality) {
  // Tested before the quality, so a writable cell stays blue even at quality 3.
  if (item_data == 1 || (flag && item_data != -1)) return kCellBlue;
  if (quality == 3) return kCellGrey;
  switch (quality) {
    case 192:
    case 195:
    case 28:
    case 216:
    case 196:
    case 224:
    case 227:
    case 60:
    case 248:
    case 228:
      return kCellBlack;
    default:
      return kCellRed;
  }
}

double TypedInterval(const std::string& text, bool show_hz, const LocaleInfo& locale) {
  double v = kMaxTableInterval;
  if (HoldsAuto(text)) v = 0;
  double number = 0;
  // A readable number replaces the preset: "0.5" gives 500 ms as seconds and 2000 ms as hertz. A
  // negative one passes through and the clamp raises it to 0.
  if (ParseLocaleNumber(text, locale.decimal_separator, &number)) {
    if (!show_hz) {
      v = number * 1000.0;
    } else {
      v = number > 0 ? 1000.0 / number : number;
    }
  }
  return std::clamp(v, 0.0, kMaxTableInterval);
}

int32_t IntervalMessageId(int32_t code) {
  switch (code) {
    case 1000:
      return 1164;
    case 1001:
      return 1308;
    case 1002:
      return 1325;
    case 1003:
      return 1338;
    default:
      return code > 0 ? 1127 : 0;
  }
}

bool ReadIntervalCell(const std::string& text, const LocaleInfo& locale, double* value) {
  return ParseLocaleNumber(text, locale.decimal_separator, value);
}

}  // namespace mv
