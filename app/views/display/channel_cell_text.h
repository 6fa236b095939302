#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_CELL_TEXT_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_CELL_TEXT_H_

#include <cstdint>
#include <string>

#include "common/locale_info.h"

namespace mv {

// The cell texts, colours and text readings of the channel table.

// Quality of the disconnected marker (and of "N/A" value cells).
inline constexpr uint8_t kQualityDisconnected = 11;
// Quality of a value the table shows without one from the server.
inline constexpr uint8_t kQualityGood = 192;
// Longest interval the table sets: one hour.
inline constexpr double kMaxTableInterval = 3600000.0;

// The Interval column of an interval in milliseconds: seconds with 4
// decimals ((ms + 0.01) / 1000), or with `show_hz` the frequency with 2
// decimals (1000 / ms + 0.001; an interval of 0 or less shows itself).
std::string IntervalText(double interval_ms, bool show_hz, const LocaleInfo& locale);
// The Interval column of a sample rate in Hz (e.gate channels).
std::string RateIntervalText(double rate_hz, bool show_hz, const LocaleInfo& locale);

// A value with its unit: FormatWithPrefix of `value` with `digits`,
// `exponent` and `decimals`, the unit text right after it.
std::string ValueText(double value, int16_t digits, int16_t exponent, int16_t decimals,
                      const std::string& units, const LocaleInfo& locale);

// Text colour of a value cell: blue for a writable row (item data 1, or
// `flag` while the item data is not -1), grey for quality 3, black for the
// good and accepted qualities, red for every other.
uint32_t ValueColour(int32_t item_data, bool flag, uint8_t quality);

// The interval in milliseconds that a typed Interval text asks for: 0 for a
// text holding "auto" in any letter case; seconds × 1000, or with `show_hz`
// 1000 / hertz; a text that is no number in `locale` gives 0 when it holds
// "auto", else one hour; the result is kept within 0 .. one hour.
double TypedInterval(const std::string& text, bool show_hz, const LocaleInfo& locale);

// English string id of the message for an interval code a channel reported
// (1000 logging active, 1001 no input type, 1002 adapted, 1003 too fast,
// others above 0 generic); 0: no message.
int32_t IntervalMessageId(int32_t code);

// Reads an Interval cell the table wrote, in the locale it was written in:
// true with *value for a number, false for any other text ("*AUTO*", "N/A").
bool ReadIntervalCell(const std::string& text, const LocaleInfo& locale, double* value);

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_CELL_TEXT_H_
