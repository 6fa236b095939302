// Feeds arbitrary bytes to the readers of the manual log file and the
// activity logs, and writes back what was read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/shell/manual_log_ranges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  mv::LocaleInfo locale;
  locale.decimal_separator = ",";
  std::vector<mv::LogRange> ranges;
  std::istringstream manual(text);
  (void)mv::ReadManualLogRanges(manual, locale, &ranges);
  std::istringstream activity(text);
  (void)mv::ReadActivityLogRanges(activity, locale, [](int32_t g) { return std::to_string(g); },
                                  &ranges);
  (void)mv::WriteManualLogRanges(ranges, {}, locale);
  for (const mv::LogRange& range : ranges) (void)mv::ChannelIdsOf(range.channels);
  (void)mv::ParseCurrencyText(text, locale);
  return 0;
}
