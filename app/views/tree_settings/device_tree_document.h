#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_DOCUMENT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_DOCUMENT_H_

#include <cstdint>
#include <span>
#include <string>

#include "app/document/channel_command_codes.h"
#include "app/document/device_view.h"
#include "app/views/tree_settings/device_tree_snapshot.h"
#include "common/device_kind.h"

namespace mv {

// The logger menu's commands.
enum class LoggerCommand {
  kSynchronizeTime,
  kCentralBalance,
  kCentralDynamicBalance,
  kCentralCalibrate,
  kGetConfig,
  kLoadChannelFlash,
  kStoreAllChannelsFlash,
  kStartRetrieveDatalog,
};

// Where a channel identifier lives, as the document's lookup says.
struct TreeChannelPlace {
  int32_t kind = 0;
  int16_t device = -1;
  int16_t slot = 0;
};

// What the device tree reads of the document and the devices and the
// commands it hands them. The program's implementation goes to clsSettings,
// its channel commands and the device families; tests use a fake. A member
// given a device that does not exist does nothing (answers no).
class DeviceTreeDocument {
 public:
  virtual ~DeviceTreeDocument() = default;

  virtual DeviceTreeSnapshot Snapshot() = 0;

  // --- selection ---
  virtual int16_t MaxAddress() = 0;
  // The kind and index of the device a device number (a tree key) names:
  // a logger's only up to MaxAddress; kind none and device -1 for a number
  // of no family.
  virtual TreeChannelPlace LocateDevice(int16_t number) = 0;
  virtual bool DeviceExists(int32_t kind, int16_t index) = 0;
  // The menus a selection of the kind's devices works with (no popup and
  // no device menu for kind none).
  virtual DeviceMenus Menus(int32_t kind) = 0;
  virtual std::string DeviceName(int32_t kind, int16_t index) = 0;
  virtual TreeChannelPlace LocateChannel(int32_t id) = 0;

  // --- channel commands (one identifier each time from the tree) ---
  virtual void ChannelCopySettingsToClipboard(int32_t id) = 0;
  virtual void ChannelLoadSettings(int32_t id) = 0;
  virtual void ChannelSaveSettings(int32_t id) = 0;
  virtual void ConfigureChannel(int32_t id) = 0;
  virtual void ChannelsPasteSettingsFromClipboard(std::span<const int32_t> ids) = 0;
  virtual void ChannelsSaveFlash(std::span<const int32_t> ids) = 0;
  virtual void ChannelsDelete(std::span<const int32_t> ids) = 0;
  virtual void ChannelsBalance(std::span<const int32_t> ids, int16_t mode) = 0;
  virtual void ChannelsCalibrate(std::span<const int32_t> ids) = 0;
  virtual void ChannelsLoadDefault(std::span<const int32_t> ids) = 0;
  virtual void ChannelsLoadFromFlash(std::span<const int32_t> ids) = 0;
  virtual void ChannelsMeasureSensor(std::span<const int32_t> ids) = 0;
  virtual AllowedCommands ChannelsAllowedCommands(std::span<const int32_t> ids) = 0;
  // Stores the name and hands back the name as stored.
  virtual void ChannelChangeName(int32_t id, std::string* name) = 0;

  // --- device commands ---
  virtual void KillDevice(int32_t kind, int16_t device, int16_t slot) = 0;
  virtual void ConfigureDevice(int32_t kind, int16_t device, int16_t slot) = 0;
  virtual void ResetPeakValues(int32_t kind, int16_t device) = 0;
  virtual void DeviceChangeName(int32_t kind, int16_t device, std::string* name) = 0;

  // --- loggers ---
  virtual void SetSlotCard(int16_t logger, int16_t slot, int32_t card) = 0;
  virtual bool IsCardAllowed(int16_t logger, int32_t card, int16_t slot) = 0;
  virtual void RunLoggerCommand(int16_t logger, LoggerCommand command) = 0;
  virtual int16_t LoggerPeakActive(int16_t logger) = 0;
  virtual void SetLoggerPeakActive(int16_t logger, int16_t active) = 0;
  virtual bool LoggerHasMeasurementData(int16_t logger) = 0;
  virtual bool LoggerHasRealtimeClock(int16_t logger) = 0;

  // --- whole devices of any kind ---
  // The device's central balance or calibration; true when its kind has
  // one (the views then refresh).
  virtual bool CentralBalance(int32_t kind, int16_t device) = 0;
  virtual bool CentralCalibrate(int32_t kind, int16_t device) = 0;
  // Switches the device's peak-value detection on or off.
  virtual void SetPeakValueDetection(int32_t kind, int16_t device, bool on) = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_DOCUMENT_H_
