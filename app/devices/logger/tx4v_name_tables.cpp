/*
 * Turns an analog-input card's numeric codes into texts: fixed names for the text export and a
 * name from the document's texts for display. The lookups in the local tables check their bounds
 * first and answer an unknown code with a placeholder, so callers can pass a card's code straight
 * on.
 */
#include "app/devices/logger/tx4v_name_tables.h"

#include <array>

#include "app/devices/logger/card_channel_support.h"
#include "app/document/document_context.h"
#include "controls/logger/card_settings.h"

namespace mv {
namespace {

constexpr int32_t kInputTypeNamesTextID = 1309;

constexpr std::array<const char*, 14> kInputTypes = {
    "DCV",       "Current",   "Resistance", "Pt-100",    "Pt-1000",   "TC Type B", "TC Type E",
    "TC Type J", "TC Type K", "TC Type N",  "TC Type R", "TC Type S", "TC Type T", "CJC"};

// The row is the input type and the column the range code. Short rows are padded with "-", so
// RangeText(1, 2) gives "5 mA" and RangeText(1, 3) gives "-".
constexpr std::array<std::array<const char*, 6>, 3> kRanges = {{
    {"10 V", "5 V", "2 V", "500 mV", "100 mV", "50 mV"},
    {"50 mA", "10 mA", "5 mA", "-", "-", "-"},
    {"7500 Ohm", "5000 Ohm", "2000 Ohm", "500 Ohm", "100 Ohm", "-"},
}};

}  // namespace

std::string InputTypeText(int code) {
  if (code < 0 || code >= static_cast<int>(kInputTypes.size())) return "-";
  return kInputTypes[static_cast<size_t>(code)];
}

std::string RangeText(int input_type, int range) {
  if (input_type < 0 || input_type >= static_cast<int>(kRanges.size())) return "-";
  const auto& ranges = kRanges[static_cast<size_t>(input_type)];
  if (range < 0 || range >= static_cast<int>(ranges.size())) return "-";
  return ranges[static_cast<size_t>(range)];
}

std::string UnitText(int code) { return Tx4vUnitText(code); }

std::string LocalizedInputTypeName(int code) {
  std::string name;
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
  if (code < 0 || !ListElement(DocumentText(kInputTypeNamesTextID), static_cast<size_t>(code),
                               &name)) {
    return "?";
  }
  return name;
}

}  // namespace mv
