#ifndef MV_APP_DEVICES_LOGGER_CHANNEL_SETTINGS_H_
#define MV_APP_DEVICES_LOGGER_CHANNEL_SETTINGS_H_

#include <cstdint>
#include <memory>
#include <string>

namespace mv {

// Kinds of the channel-settings clipboard held by the card channels.
inline constexpr int32_t kClipboardBridgeAmplifier = 1;
inline constexpr int32_t kClipboardAnalogInput = 3;

// The settings record of a logger card channel (clsChannelSettings), the
// contents of the in-program settings clipboard. A bridge-amplifier channel
// fills every field; an analog-input channel carries its whole settings text
// in `Name` and leaves the rest unset. A new record holds 0 and "".
struct clsChannelSettings {
  double ScanInterval = 0;
  std::string Name;
  std::string Description;
  float BridgeSupply = 0;
  int16_t Polarity = 0;
  int16_t SignalMode = 0;
  float BridgeLoad = 0;
  float RBalanceValue = 0;
  float CBalanceValue = 0;
  int16_t BalanceUse = 0;
  float MaxVOut = 0;
  float Range = 0;
  int16_t RangeOf = 0;
  std::string RangeUnit;
  std::string SensorUnit;  // the 16-bit code as decimal text
  float SensorRange = 0;
  float SensorInput = 0;
  float EModules = 0;
  float KFactor = 0;
  float BridgeFactor = 0;
  int16_t EModUse = 0;
  int16_t EModUnit = 0;
  int16_t FullHalfBridge = 0;
  int16_t KW120E350E = 0;
  int16_t ValueUnit = 0;
  float MaximumValue = 0;
  int16_t TripControl = 0;
  int16_t TripActTime = 0;
  float TripHysteresis = 0;
  float TripValue = 0;
};

// Puts `record` on the clipboard as `kind` (gSettingsClipboardKind and
// gSettingsClipboard). The record is a copy; later changes of the channel do
// not reach it. It stays until the next copy of any family.
void PutCardSettingsOnClipboard(int32_t kind, const clsChannelSettings& record);

// The record on the clipboard when the clipboard holds `kind`, else null.
std::shared_ptr<const clsChannelSettings> CardSettingsOnClipboard(int32_t kind);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CHANNEL_SETTINGS_H_
