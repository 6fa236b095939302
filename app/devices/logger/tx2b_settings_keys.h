#ifndef MV_APP_DEVICES_LOGGER_TX2B_SETTINGS_KEYS_H_
#define MV_APP_DEVICES_LOGGER_TX2B_SETTINGS_KEYS_H_

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "app/devices/logger/channel_settings.h"
#include "controls/core/control_client.h"
#include "platform/variant.h"

namespace mv {

// Card settings the channel itself looks at: they decide how its values
// read (range, range-of selection, range unit, R-balance), and the bridge
// its input-type name.
namespace tx2b_setting {
inline constexpr DispId kRBalanceValue = 5;
inline constexpr DispId kBalanceUse = 7;
inline constexpr DispId kRange = 9;
inline constexpr DispId kRangeOf = 10;
inline constexpr DispId kRangeUnit = 11;
inline constexpr DispId kBridgeType = 24;
inline constexpr DispId kQuarterCompletion = 25;
inline constexpr DispId kMaximumValue = 32;
inline constexpr DispId kTripActTime = 1007;
}  // namespace tx2b_setting

// How a bridge-amplifier setting is typed in records and files.
enum class SettingType {
  kSingle,
  kInt16,
  kText,
  // A 16-bit code whose default is the text "14" and which settings texts
  // and the clipboard record carry as text (the sensor unit).
  kCodeAsText,
};

using SettingField = std::variant<float clsChannelSettings::*, int16_t clsChannelSettings::*,
                                  std::string clsChannelSettings::*>;

// One setting of a bridge-amplifier channel: its key in the "Channel"
// record, the settings file and the clipboard record, the control property
// holding it, its type and the default a missing key means.
struct Tx2bSettingKey {
  const char* key;
  DispId dispid;
  SettingType type;
  double default_number;
  const char* default_text;
  SettingField field;
};

// The 27 settings in their writing order.
std::span<const Tx2bSettingKey> Tx2bSettingKeys();

// The default of `key` as the "Channel" record compares and supplies it.
Variant DefaultOf(const Tx2bSettingKey& key);

// `value` converted to the key's type (a code as 16-bit integer, also when
// given as text). DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not
// convert.
[[nodiscard]] HRESULT ConvertSetting(const Tx2bSettingKey& key, const Variant& value,
                                     Variant* converted);

// Reads the key's property from the control, typed as the key says.
[[nodiscard]] HRESULT ReadSetting(ControlClient& control, const Tx2bSettingKey& key,
                                  Variant* value);

// The key's field of `record` as a value, and back (converted as above).
Variant RecordField(const clsChannelSettings& record, const Tx2bSettingKey& key);
[[nodiscard]] HRESULT SetRecordField(clsChannelSettings* record, const Tx2bSettingKey& key,
                                     const Variant& value);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_TX2B_SETTINGS_KEYS_H_
