#ifndef MV_APP_DEVICES_BUSNET_NODREX_CHANNEL_SETTINGS_H_
#define MV_APP_DEVICES_BUSNET_NODREX_CHANNEL_SETTINGS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace mv {

// The settings of one bus-network channel as a record (the channel-settings
// clipboard holds one of kind kNodrexClipboardKind).
struct clsNodrexChannelSettings {
  std::string Name;
  bool Active = false;  // the channel is in use
  float BridgeFactor = 1;
  int16_t Gain = 0;
  float KFactor = 2;
  int16_t MeasInterval = 0;  // ms, 16 bits
  int16_t MeasType = 0;
  int16_t ChanUnits = 0;
  std::string ChanUnitsText;
  std::array<float, 2> LinFactor = {0, 1};
};

inline constexpr int32_t kNodrexClipboardKind = 2;

// The program-wide channel-settings clipboard's record of a bus-network
// channel; its kind is DocumentContext::settings_clipboard_kind.
std::optional<clsNodrexChannelSettings>& NodrexSettingsClipboard();

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_NODREX_CHANNEL_SETTINGS_H_
