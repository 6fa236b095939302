#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_PARAMETERS_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_PARAMETERS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The parameter model of a measuring-system channel as the settings editor
// sees it: which groups and parameters the channel offers, their
// description strings (the ";"-separated form of the settings editor), the
// measuring-range list and the texts of listed values. Pure functions of
// what the channel's control reports; clsTR5120Channel reads the control
// and calls them.

// Parameter ids in the order the channel offers them.
inline constexpr int32_t kParamInputType = 102;
inline constexpr int32_t kParamBridgeLoad = 400;
inline constexpr int32_t kParamExcitation = 710;
inline constexpr int32_t kParamMethod = 1060;
inline constexpr int32_t kParamDeadBand = 1062;
inline constexpr int32_t kParamKFactor = 1100;
inline constexpr int32_t kParamBridgeFactor = 1200;
inline constexpr int32_t kParamRange = 1610;
inline constexpr int32_t kParamUseBalance = 1800;
inline constexpr int32_t kParamBalance = 1901;
inline constexpr int32_t kParamInputUnit = 2001;
inline constexpr int32_t kParamUseTare = 2020;
inline constexpr int32_t kParamTare = 2030;
inline constexpr int32_t kParamTareUnit = 2031;

// The groups 100, 250, 300, 400 and 500.
std::vector<int32_t> Tr5120ParameterGroups();
// The 14 description strings, index 0 (input type) to 13.
const std::vector<std::string>& Tr5120ParameterDescriptions();
// The ids of the descriptions, in the same order.
std::vector<int32_t> Tr5120ParameterIds();

// What the range list depends on.
struct Tr5120RangeInputs {
  int16_t meas_type = 0;
  int16_t units = 0;       // unit code (7 °F, 6 K, else °C for temperatures)
  int16_t excitation = 0;  // code; the voltage is code / 2
  float k_factor = 0;
  float bridge_factor = 0;
};
struct ListItem {
  int16_t value = 0;
  std::string text;
  bool operator==(const ListItem&) const = default;
};
// The ranges a channel offers for parameter 1610 (1, 3 or 4 entries);
// `decimal` is the user's decimal separator.
std::vector<ListItem> Tr5120RangeList(const Tr5120RangeInputs& in, std::string_view decimal);
// y × 0.95 cut toward zero to a step that keeps one or two leading digits.
float TrimRangeValue(float y);

// The translated text of value `value` of the I-type parameter `id` of the
// channel's own descriptions for `language_id`; "?" when there is none.
std::string Tr5120ListText(int32_t id, int32_t value, int32_t language_id);

// The unit text of parameter 2001 for input type `meas_type`: the control's
// units text for Pt-100, strain-gauge and thermocouple inputs, `ohms`
// (string 1336) for resistance.
std::string Tr5120InputUnitText(int16_t meas_type, const std::string& units_text,
                                const std::string& ohms);

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_PARAMETERS_H_
