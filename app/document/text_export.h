#ifndef MV_APP_DOCUMENT_TEXT_EXPORT_H_
#define MV_APP_DOCUMENT_TEXT_EXPORT_H_

#include <string>
#include <string_view>

#include "controls/vchannel/vchannel_control.h"

namespace mv {

// A number as the text export writes it: up to 15 significant digits,
// `decimal_separator` as the decimal point, no digit grouping, exponent
// form ("1E+20") for very large and very small values.
std::string ExportNumberText(double value, std::string_view decimal_separator);

// Appends the virtual channels' part of the text export: one header line,
// then one line per channel (name, units, formula, description, and per trip
// its name, type, level, hysteresis and time-out), every item followed by a
// tab and every line by CR LF. Nothing at all without virtual channels.
void ExportVirtualChannels(const VChannelControl& control, std::string_view decimal_separator,
                           std::string* out);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_TEXT_EXPORT_H_
