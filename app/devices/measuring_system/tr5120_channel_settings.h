#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_SETTINGS_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string>

namespace mv {

// The settings record of one measuring-system channel (clsTR5120ChannelSettings):
// what copy and paste carry between channels. A plain record; a new one
// holds empty texts, zeros and false. Filtering and BufferOverwrite are
// neither filled nor applied.
struct clsTR5120ChannelSettings {
  std::string Name;
  int16_t MeasType = 0;
  int16_t Range = 0;
  bool CycleBuf = false;
  bool AutoSend = false;
  int16_t MeasMethod = 0;
  int32_t MeasInterval = 0;
  bool Filtering = false;
  std::string UnitsText;
  int16_t Units = 0;
  int16_t Excitation = 0;
  bool UseBalance = false;
  bool UseTare = false;
  float KFactor = 0;
  float BridgeFactor = 0;
  float BridgeLoad = 0;
  float DeadBand = 0;
  bool BufferOverwrite = false;
  bool SensorId = false;
  bool BurnOut = false;
  float PhaseAngle = 0;
  // Indexed by 0 or 1: the linearisation coefficients and the two scaling
  // points.
  std::array<float, 2> LinFactor{};
  std::array<float, 2> ScaleIn{};
  std::array<float, 2> ScaleOut{};
};

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_SETTINGS_H_
