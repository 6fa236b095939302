#ifndef MV_CONTROLS_LOGGER_INTERVAL_TEXT_H_
#define MV_CONTROLS_LOGGER_INTERVAL_TEXT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// A number in the short form of the logger's lists: "." as decimal point,
// no leading zero before it and no trailing zeros (0.5 -> ".5", 2 -> "2").
std::string ShortNumber(double value);

// The fields of a comma list, each read as a number with "." as decimal
// point; a field that is not wholly a finite number gives nullopt. An
// empty text has no fields; a trailing comma leaves no empty last field.
std::vector<std::optional<double>> ParseNumberList(std::string_view text);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_INTERVAL_TEXT_H_
