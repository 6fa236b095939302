#ifndef MV_CONTROLS_LOGGER_CARD_SETTINGS_H_
#define MV_CONTROLS_LOGGER_CARD_SETTINGS_H_

#include <map>
#include <span>
#include <string>

#include "controls/core/property_spec.h"
#include "platform/variant.h"

namespace mv {

// The settings a card keeps for one channel, by the DISPID of the control
// property that shows each. Values are typed as the table says.
using SettingValues = std::map<DispId, Variant>;

// The settings of a bridge-amplifier channel (TX2B and TX4B cards), in the
// order the channel writes them to its records.
std::span<const PropertySpec> Tx2bSettings();
// The settings of an analog-input channel (TX4V cards).
std::span<const PropertySpec> Tx4vSettings();

// Every setting of `table` at its default.
SettingValues DefaultSettings(std::span<const PropertySpec> table);

// The value `dispid` holds in `values` as a number (0 when absent or not a
// number) or as a text.
double SettingNumber(const SettingValues& values, DispId dispid);
std::string SettingText(const SettingValues& values, DispId dispid);

// The unit of a bridge-amplifier channel's value: the range unit for the
// default and physical presentations, "V" for output in volts, "V/V" for the
// signal.
std::string Tx2bUnitOfValue(const SettingValues& values);
// The unit text of an analog-input unit code; "-" for an unknown code.
std::string Tx4vUnitText(int code);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_CARD_SETTINGS_H_
