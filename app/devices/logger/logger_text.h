#ifndef MV_APP_DEVICES_LOGGER_LOGGER_TEXT_H_
#define MV_APP_DEVICES_LOGGER_LOGGER_TEXT_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace mv {

// The texts a logger control reports (slot configuration, datalog
// settings) are comma lists of decimal numbers with "." as the point
// whatever the locale.

// The leading number of a field (blanks around it ignored): "2.5x" reads
// 2.5; a field that starts with no number reads 0; one beyond the range of
// a double reads as the largest double of its sign.
double FieldNumber(std::string_view field);

// The number rounded half to even and held to the integer type's range
// (a field beyond it does not wrap around).
int16_t FieldInt16(std::string_view field);
int32_t FieldInt32(std::string_view field);

// The fields of `text` between its commas: "2,0,255" gives three fields,
// "2,0," three (the last one empty) and "" one empty field.
std::vector<std::string_view> CommaFields(std::string_view text);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_LOGGER_TEXT_H_
