#ifndef MV_APP_DOCUMENT_CHANNEL_COMMANDS_H_
#define MV_APP_DOCUMENT_CHANNEL_COMMANDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/document/channel_command_codes.h"
#include "app/document/settings.h"

namespace mv {

// The channel and device commands of the document: the views hand over a
// selection of identifiers (or one device), and these find the device and
// channel meant and hand the command to the device kind's family. A command that finds
// nothing it can do shows message 1210 and changes nothing. Commands that
// change the configuration set bDocumentChanged; refreshes only ask the main
// window for one. User-interface thread only; failures of a device are not
// caught here.
//
// The commands that group a selection (ConfigureChannels, ChannelsBalance,
// ChannelsCalibrate, ChannelsAllowedCommands) overwrite each handled
// identifier of the caller's array with -1; pass a copy to keep it.
class ChannelCommands {
 public:
  explicit ChannelCommands(clsSettings& document) : document_(document) {}

  // One device's identifiers out of `selection` (the device of the first
  // identifier that some device owns), replaced there by -1. False when no
  // such identifier is left.
  [[nodiscard]] bool SplitSelectionByDevice(std::span<int32_t> selection, DeviceGroup* group) const;

  void ChannelCopySettingsToClipboard(int32_t id);
  void ChannelsPasteSettingsFromClipboard(std::span<const int32_t> selection);
  void ConfigureDevice(int32_t kind, int16_t device, int16_t sub_address);
  void ConfigureChannel(int32_t id);
  void ConfigureChannels(std::span<int32_t> selection);
  void ChannelsSaveFlash(std::span<const int32_t> selection);
  void ChannelsLoadDefault(std::span<const int32_t> selection);
  void ChannelsLoadFromFlash(std::span<const int32_t> selection);
  void ChannelsMeasureSensor(std::span<const int32_t> selection);
  void ChannelsDelete(std::span<const int32_t> selection);
  void ChannelsBalance(std::span<int32_t> selection, int16_t mode);
  void ChannelsCalibrate(std::span<int32_t> selection);
  void ChannelLoadSettings(int32_t id);
  void ChannelSaveSettings(int32_t id);
  // Stores *name and reads back the name the owner keeps (made unique);
  // Gantner and e.gate channels keep theirs and *name stays.
  void ChannelChangeName(int32_t id, std::string* name);
  void DeviceChangeName(int32_t kind, int16_t device, std::string* name);
  void ResetPeakValues(int32_t kind, int16_t device);
  bool IsChannelWritable(int32_t id);
  bool SetChannelOutput(int32_t id, double value);
  bool HasPropertyWindowsOpen();
  void AddVirtualChannel();
  void AddRosetteChannel();
  void SetLocalParam();
  void SendAllParam();
  bool HasTR5120MeasBufferRequestWaiting();
  void AcknowledgeTR5120MeasBuffer(bool accept);
  // DriverNumber values above 0 of every other measuring system, joined by ",".
  std::string GetUsedTR5120DriverNumbers(int16_t leave_out);

  // Which channel commands `selection` allows, by command number.
  AllowedCommands ChannelsAllowedCommands(std::span<int32_t> selection);

 private:
  enum class LoggerChannelAction { kSaveFlash, kLoadDefault, kLoadFlash, kMeasureSensor };
  void LoggerChannelCommand(std::span<const int32_t> selection, LoggerChannelAction action);
  // The family of a kind (null for none) and the channel object a device
  // owns at `at` (a logger's card channel).
  const DeviceFamily* FamilyOf(int32_t kind) const;
  ChannelPtr OwnedChannel(const ChannelAddress& at) const;
  void Refuse() const;
  void Refresh() const;

  clsSettings& document_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_CHANNEL_COMMANDS_H_
