// Feeds arbitrary bytes to the text readers of the support routines: key =
// value text, time stamps, command lines, parameter and group descriptions,
// prefixed numbers and locale formats. None may crash, read out of bounds or
// break its round-trip promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/description_text.h"
#include "common/key_value.h"
#include "common/locale_info.h"
#include "common/number_format.h"
#include "common/sett_group.h"
#include "common/sett_parameter.h"
#include "common/time_format.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mv;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string prepared = PrepareKeyValueText(input);
  double number = 0;
  int32_t whole = 0;
  std::string text;
  for (std::string_view key : {"Type", "ScanInterval", "A", ""}) {
    ReadKeyValue(prepared, key, &number, 1);
    ReadKeyValue(prepared, key, &whole, 1);
    ReadKeyValue(prepared, key, &text, "x");
  }
  // Whatever text is accepted for writing reads back unchanged, unless it
  // holds a double quote (where reading cuts it).
  std::string written;
  if (WriteKeyValue(&written, "Key", input) && input.find('"') == std::string_view::npos) {
    Check(ReadKeyValue(PrepareKeyValueText(written), "Key", &text, "") && text == input);
  }

  const ManualClock clock;
  LocaleInfo locale;
  TextToFileTime(input, locale, clock);
  locale.date_separator = ".";
  locale.decimal_separator = ",";
  locale.date_order = kDateOrderDayMonthYear;
  TextToFileTime(input, locale, clock);

  const std::vector<std::string> tokens = SplitCommandLine(input);
  Check(!tokens.empty());
  ClassifyStartArguments(tokens);

  clsSettParameter parameter;
  parameter.AssignData(input, 7);
  parameter.SelectionText(parameter.IntMin);
  clsSettGroup group;
  group.AssignData(input, 19);
  LocalizedCaption(input, 9, &text);

  double value = 0;
  (void)PrefixExponent(input, locale, &value);  // any outcome; only a crash counts
  ParseDecimal(input);
  if (size >= 14) {
    int16_t width = 0, decimals = 0, exponent = 0;
    std::memcpy(&value, data, sizeof(value));
    std::memcpy(&width, data + 8, 2);
    std::memcpy(&decimals, data + 10, 2);
    std::memcpy(&exponent, data + 12, 2);
    width = static_cast<int16_t>(width % 64);  // keeps the "#" runs short
    FormatFixedWidth(value, width, decimals, locale);
    FormatWithPrefix(value, width, &exponent, &decimals, locale);
    EngineeringExponent(value, input.substr(14));
  }

  const size_t third = size / 3;
  LocaleInfoFromFormats(input.substr(0, third), input.substr(third, third),
                        input.substr(2 * third));
  return 0;
}
