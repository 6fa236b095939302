#ifndef MV_APP_DEVICES_LOGGER_TX4V_NAME_TABLES_H_
#define MV_APP_DEVICES_LOGGER_TX4V_NAME_TABLES_H_

#include <string>

namespace mv {

// The language-independent names the text export gives an analog-input
// channel's codes; every code not in a table gives "-".

// Input type (DISPID 1019): "DCV", "Current", "Resistance", "Pt-100",
// "Pt-1000", "TC Type B" .. "TC Type T", "CJC" for 0..13.
std::string InputTypeText(int code);
// Range (DISPID 1022) of an input type: DC voltage 0..5, current 0..2,
// resistance 0..4.
std::string RangeText(int input_type, int range);
// Unit (DISPID 1025), 0..22.
std::string UnitText(int code);

// The localised input-type name (string 1309 + gLangOffset, element `code`);
// "?" for a code outside the list.
std::string LocalizedInputTypeName(int code);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_TX4V_NAME_TABLES_H_
