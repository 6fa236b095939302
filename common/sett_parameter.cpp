/*
 * Builds a grid parameter from its description and keeps its selection texts and values in maps
 * keyed by index. The type letter decides which limits are read and whether the text and value
 * lists exist; the setters then refuse entries for a list that does not exist or an index outside
 * the limits. The getters look only in the maps.
 */
#include "common/sett_parameter.h"

#include <cmath>
#include <limits>
#include <utility>

#include "common/description_text.h"
#include "common/number_text.h"
#include "platform/rounding.h"

namespace mv {

namespace {

// The numeric value of a type field read as a single; false beyond its range.
bool ReadSingle(std::string_view field, float* value) {
  const double number = LeadingNumber(field);
  // The check is made on the double because converting a number beyond float's range is undefined:
  // 1e30 passes, 1e39 is refused.
  if (std::fabs(number) > std::numeric_limits<float>::max()) return false;
  *value = static_cast<float>(number);
  return true;
}

// The numeric value of a type field rounded to a whole number.
bool ReadRoundedWhole(std::string_view field, int32_t* value) {
  // Rounding first lets 2147483647.4 through as 2147483647.
  const double rounded = RoundHalfEven(LeadingNumber(field));
  if (rounded < std::numeric_limits<int32_t>::min() ||
      rounded > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  *value = static_cast<int32_t>(rounded);
  return true;
}

}  // namespace

bool clsSettParameter::SetSelectionText(int32_t index, std::string text) {
  if (!has_texts_ || !InList(index)) return false;
  texts_[index] = std::move(text);
  return true;
}

std::string clsSettParameter::SelectionText(int32_t index) const {
  const auto found = texts_.find(index);
  return found == texts_.end() ? std::string() : found->second;
}

bool clsSettParameter::SetCollectionVal(int32_t index, float value) {
  if (!has_values_ || !InList(index)) return false;
  values_[index] = value;
  return true;
}

float clsSettParameter::CollectionVal(int32_t index) const {
  const auto found = values_.find(index);
  return found == values_.end() ? 0.0f : found->second;
}

bool clsSettParameter::AssignData(std::string_view description, int32_t language_id) {
  // Everything is parsed into a copy first so that a failure changes nothing.
  clsSettParameter parsed;
  // These three are not in the description; they are carried over because the final assignment
  // replaces the whole object.
  parsed.Number = Number;
  parsed.Selected = Selected;
  parsed.ColWidth = ColWidth;
  DescriptionFields fields(description);
  if (!ParseWholeNumber(fields.Next(), &parsed.id) ||
      !LocalizedCaption(fields.Next(), language_id, &parsed.Name)) {
    return false;
  }
  const std::string_view type = fields.Next();
  if (type == "F") {
    parsed.VarType = kParamDecimal;
    if (!ReadSingle(fields.Next(), &parsed.FloatMin) ||
        !ReadSingle(fields.Next(), &parsed.FloatMax)) {
      return false;
    }
  } else if (type == "I" || type == "C") {
    const bool coded = type == "C";
    parsed.VarType = coded ? kParamCodedList : kParamChoice;
    if (!ReadRoundedWhole(fields.Next(), &parsed.IntMin) ||
        !ReadRoundedWhole(fields.Next(), &parsed.IntMax)) {
      return false;
    }
    parsed.has_texts_ = true;
    parsed.has_values_ = coded;
    // The counter has 64 bits so that stepping past an IntMax of 2147483647 does not overflow. The
    // loop also ends with the text: "I;0;2000000000;A;B" stores entries 0 and 1 only.
    for (int64_t i = parsed.IntMin; fields.HasMore() && i <= parsed.IntMax; ++i) {
      const int32_t index = static_cast<int32_t>(i);
      if (coded) {
        float value = 0;
        // The value comes before its caption: in "C;3;4;0.5;A;1.5;B" index 3 gets 0.5 and "A".
        if (!ReadSingle(fields.Next(), &value)) return false;
        parsed.values_[index] = value;
      }
      std::string caption;
      if (!LocalizedCaption(fields.Next(), language_id, &caption)) return false;
      parsed.texts_[index] = std::move(caption);
    }
  } else if (type == "M") {
    parsed.VarType = kParamChannelList;
  } else if (type == "s") {
    parsed.VarType = kParamText;
  }
  *this = std::move(parsed);
  return true;
}

}  // namespace mv
