/*
 * Interprets two texts of the add-logger dialog, the control's port list and the typed address,
 * replacing unusable values with defaults rather than failing.
 */
#include "app/devices/logger/port_list.h"

#include <cmath>

#include "app/devices/logger/logger_text.h"
#include "platform/rounding.h"

namespace mv {

LoggerPortList ParsePortList(std::string_view text) {
  LoggerPortList list;
  const std::vector<std::string_view> fields = CommaFields(text);
  const auto last = static_cast<double>(fields.size() - 1);
  // "0,1,3,COM3," has 5 fields, so last is 4, 4/3 - 1 rounds to 0 and one port results. An empty
  // text has one field, which gives -1 + 1 = 0 ports.
  const auto count = static_cast<int64_t>(RoundHalfEven(last / 3.0 - 1.0)) + 1;
  for (int64_t k = 0; k < count; ++k) {
    const auto at = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    const size_t first = 1 + static_cast<size_t>(k) * 3;
    list.ports.push_back(
        LoggerPort{FieldInt32(at(first)), FieldInt32(at(first + 1)), std::string(at(first + 2))});
  }
  if (!list.ports.empty()) {
    const int32_t chosen = FieldInt32(fields[0]);
    if (chosen >= 0 && static_cast<size_t>(chosen) < list.ports.size()) list.preselected = chosen;
  }
  return list;
}

int16_t AddressFromText(std::string_view text) {
  const double value = RoundHalfEven(FieldNumber(text));
  // The range is checked after rounding: "12.6" gives 13, while "0" and "300" both give 1.
  if (!(value >= 1 && value <= 255)) return 1;
  return static_cast<int16_t>(value);
}

}  // namespace mv
