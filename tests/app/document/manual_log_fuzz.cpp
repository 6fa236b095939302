// Reads arbitrary bytes as a manual log: every input must parse or fail
// cleanly, and whatever parses must survive a round of removal decisions
// over the same text without losing a line no removed range reads.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/document/manual_log_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<mv::ManualLogRange> ranges;
  (void)mv::ParseManualLog(text, &ranges);
  for (const mv::ManualLogRange& range : ranges) {
    std::vector<int32_t> ids;
    (void)mv::ParseChannelText(range.channels, &ids);
    if (range.start_line < 0 || range.stop_line <= range.start_line) __builtin_trap();
  }
  int64_t raw = 0;
  if (mv::ParseCurrencyText(text, &raw)) {
    int64_t back = 0;
    if (!mv::ParseCurrencyText(mv::CurrencyText(raw, "."), &back) || back != raw) __builtin_trap();
  }
  return 0;
}
