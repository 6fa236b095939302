#ifndef MV_APP_DOCUMENT_CHANNEL_COMMAND_CODES_H_
#define MV_APP_DOCUMENT_CHANNEL_COMMAND_CODES_H_

#include <array>
#include <cstdint>
#include <vector>

namespace mv {

// Command numbers of ChannelsAllowedCommands (entries 0 and 12 carry none).
enum ChannelCommand : int {
  kCmdBalance = 1,
  kCmdTare = 2,
  kCmdCalibrate = 3,
  kCmdMeasureSensor = 4,
  kCmdCopySettings = 5,
  kCmdPasteSettings = 6,
  kCmdSaveSettings = 7,
  kCmdLoadSettings = 8,
  kCmdSaveFlash = 9,
  kCmdLoadFlash = 10,
  kCmdLoadDefault = 11,
  kCmdDynamicBalance = 13,
};
using AllowedCommands = std::array<bool, 14>;

// Modes of ChannelsBalance.
inline constexpr int16_t kBalanceModeBalance = 0;
inline constexpr int16_t kBalanceModeTare = 1;
inline constexpr int16_t kBalanceModeDynamic = 3;

// The identifiers of one device in a selection, in selection order.
struct DeviceGroup {
  int32_t kind = 0;
  int16_t device = 0;
  std::vector<int32_t> ids;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_CHANNEL_COMMAND_CODES_H_
