#ifndef MV_TRIPS_CONTROL_PREFIX_VALUE_H_
#define MV_TRIPS_CONTROL_PREFIX_VALUE_H_

#include <cstdint>
#include <string>

#include "common/locale_info.h"

namespace mv {

// `value` with `digits` significant places in units of a power of ten and its
// SI prefix, as the trips status table and log show values: "+12.50 k" for
// 12500 with 4 digits and exponent 3. `exponent` 252 lets the value choose
// the power (engineering rule); others are limited to -18..18 and rounded
// toward zero to a multiple of 3. A value too large for the digits moves to
// larger prefixes up to "E" and then shows as a sign and "#" characters. The
// text always ends in one blank or a blank and the prefix letter, so the
// caller appends the unit directly. Needs: digits >= 1 (the control keeps
// 3..20).
std::string FormatPrefixValue(double value, int16_t digits, int16_t exponent,
                              const LocaleInfo& locale);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_PREFIX_VALUE_H_
