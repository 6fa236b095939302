#ifndef MV_COMMON_SETT_PARAMETER_H_
#define MV_COMMON_SETT_PARAMETER_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mv {

// Parameter types (VarType) and the letters that name them in descriptions.
inline constexpr int32_t kParamDecimal = 0;      // "F": a number within limits
inline constexpr int32_t kParamChoice = 1;       // "I": whole numbers, a text each
inline constexpr int32_t kParamText = 2;         // "s": free text
inline constexpr int32_t kParamCodedList = 3;    // "C": value and text pairs
inline constexpr int32_t kParamChannelList = 4;  // "M": the channel lists the choices

// One channel parameter as the parameter grid edits it, built from a
// parameter description "<id>;<caption>;<type letter>;<type fields>":
//   F;min;max               decimal limits ("." as decimal point, "1e30")
//   I;min;max;text;text…    one caption per value from min upward
//   C;first;last;v;text;…   value and caption pairs for first … last
//   M  and  s               no further fields
// e.g. "1800;Use Balance~7=Abgleichwert;I;0;1;NO~7=Aus;YES~7=Aktiv".
// The public fields are the grid's to read and write.
class clsSettParameter {
 public:
  int32_t id = 0;
  // Kept by the grid; not part of the description.
  int32_t Number = 0;
  // Caption in the interface language.
  std::string Name;
  int32_t VarType = kParamDecimal;
  bool Selected = false;
  // First and last value ("I") or index ("C").
  int32_t IntMin = 0;
  int32_t IntMax = 0;
  // Limits of a decimal number ("F").
  float FloatMin = 0;
  float FloatMax = 0;
  int32_t ColWidth = 0;

  // Stores the selection text of `index`. False, changing nothing, when the
  // parameter has no text list ("I" and "C" have one) or the index lies
  // outside IntMin … IntMax.
  bool SetSelectionText(int32_t index, std::string text);
  // The selection text of `index`, "" for any index without one.
  std::string SelectionText(int32_t index) const;

  // Stores the collection value of `index`; same rules as SetSelectionText,
  // but only "C" has a value list.
  bool SetCollectionVal(int32_t index, float value);
  // The collection value of `index`, 0 for any index without one.
  float CollectionVal(int32_t index) const;

  // Parses a parameter description, choosing captions for `language_id`
  // (gLanguageID), and replaces every field it describes. Missing type
  // fields leave limits 0 and lists shorter; an unknown type letter reads
  // nothing more (VarType 0). False, changing nothing, when the id or a
  // caption's language id is not a whole number, or a limit does not fit its
  // type.
  bool AssignData(std::string_view description, int32_t language_id);

 private:
  bool InList(int32_t index) const { return index >= IntMin && index <= IntMax; }

  // The lists hold only the entries that were set, so a range such as
  // "I;0;2000000000" costs nothing.
  bool has_texts_ = false;
  bool has_values_ = false;
  std::map<int32_t, std::string> texts_;
  std::map<int32_t, float> values_;
};

}  // namespace mv

#endif  // MV_COMMON_SETT_PARAMETER_H_
