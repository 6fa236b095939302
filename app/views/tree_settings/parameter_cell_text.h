#ifndef MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_CELL_TEXT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_CELL_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "app/document/basic_channel.h"
#include "common/locale_info.h"
#include "common/sett_parameter.h"

namespace mv {

// The value the grid writes into LastValues for a cell it has just written,
// so the next refresh rewrites the cell from the channel.
inline constexpr float kWrittenValueMarker = 9.9E+34f;

// A number as a type F cell shows it: 5 significant digits and the SI prefix
// chosen for the value ("+2.5000 k").
std::string PrefixedNumberText(double value, const LocaleInfo& locale);

// The text of a parameter value by the parameter's type: F the prefixed
// number; I the list text of the value rounded to the nearest whole number;
// s `text`; C the list text of the first entry whose value equals `value`
// exactly, nullopt when none does; M the channel's name of the rounded value.
// Any other type gives "".
std::optional<std::string> ParameterCellText(const clsSettParameter& parameter, float value,
                                             const std::string& text, clsBasicChannel& channel,
                                             const LocaleInfo& locale);

// A typed number as the editor and the paste read it: an optional SI prefix
// letter at the end ("2.5k", "3u"), the locale's decimal separator. A text
// that is no number, a blank one included, gives 0.
float ReadTypedNumber(std::string_view text, const LocaleInfo& locale);

// `value` held to FloatMin, then to FloatMax.
float ClampToLimits(float value, const clsSettParameter& parameter);

// A single as the copy writes it: the shortest text with up to 7
// significant digits, exponent form for very large and very small values,
// the locale's decimal separator.
std::string GeneralNumberText(float value, const LocaleInfo& locale);

// What a pasted field writes into a cell: the value given to the channel
// and the text the cell then shows.
struct PastedCell {
  float value = 0;
  std::string text;
};

// Reads one pasted field for a parameter (the rules of the paste): F a
// typed number, clamped; I a whole number in range, else a list text (case
// ignored); C a value of the list, else a list text; M a value of the
// channel's list, else one of its texts (an entry valued -1 is refused).
// nullopt when the field is dropped (type s, no match, no channel for M).
std::optional<PastedCell> ReadPastedField(const clsSettParameter& parameter,
                                          std::string_view field, clsBasicChannel* channel,
                                          const LocaleInfo& locale);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_CELL_TEXT_H_
