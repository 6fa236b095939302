/*
 * Declares the adapter through which a device tree reads and changes one settings document without
 * knowing its class. Calls address their target in three ways: a channel by its identifier, alone
 * or in a span; a device by its kind and index, with a slot where one is needed; and a logger by
 * its index. Behind them stand one borrowed document, one channel command object and the root's
 * text, so calls on the same object all see the same document.
 */
#ifndef MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_TREE_DOCUMENT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_TREE_DOCUMENT_H_

#include <string>

#include "app/document/channel_commands.h"
#include "app/document/settings.h"
#include "app/views/tree_settings/device_tree_document.h"

namespace mv {

// The device tree over the program's document: every device as its family
// shows it, and the commands through the document's channel commands and
// the device families. `product_name` is the root's text.
class SettingsTreeDocument : public DeviceTreeDocument {
 public:
  // The document is kept as a pointer and must outlive this object; the text is taken by value and
  // belongs to it.
  SettingsTreeDocument(clsSettings* document, std::string product_name);

  DeviceTreeSnapshot Snapshot() override;
  int16_t MaxAddress() override;
  TreeChannelPlace LocateDevice(int16_t number) override;
  bool DeviceExists(int32_t kind, int16_t index) override;
  DeviceMenus Menus(int32_t kind) override;
  std::string DeviceName(int32_t kind, int16_t index) override;
  TreeChannelPlace LocateChannel(int32_t id) override;

  void ChannelCopySettingsToClipboard(int32_t id) override;
  void ChannelLoadSettings(int32_t id) override;
  void ChannelSaveSettings(int32_t id) override;
  void ConfigureChannel(int32_t id) override;
  // The span only borrows the caller's identifiers, which must stay in place until the call
  // returns. A single channel goes in as a span of one.
  void ChannelsPasteSettingsFromClipboard(std::span<const int32_t> ids) override;
  void ChannelsSaveFlash(std::span<const int32_t> ids) override;
  void ChannelsDelete(std::span<const int32_t> ids) override;
  void ChannelsBalance(std::span<const int32_t> ids, int16_t mode) override;
  void ChannelsCalibrate(std::span<const int32_t> ids) override;
  void ChannelsLoadDefault(std::span<const int32_t> ids) override;
  void ChannelsLoadFromFlash(std::span<const int32_t> ids) override;
  void ChannelsMeasureSensor(std::span<const int32_t> ids) override;
  AllowedCommands ChannelsAllowedCommands(std::span<const int32_t> ids) override;
  void ChannelChangeName(int32_t id, std::string* name) override;

  void KillDevice(int32_t kind, int16_t device, int16_t slot) override;
  void ConfigureDevice(int32_t kind, int16_t device, int16_t slot) override;
  void ResetPeakValues(int32_t kind, int16_t device) override;
  void DeviceChangeName(int32_t kind, int16_t device, std::string* name) override;

  void SetSlotCard(int16_t logger, int16_t slot, int32_t card) override;
  bool IsCardAllowed(int16_t logger, int32_t card, int16_t slot) override;
  void RunLoggerCommand(int16_t logger, LoggerCommand command) override;
  int16_t LoggerPeakActive(int16_t logger) override;
  void SetLoggerPeakActive(int16_t logger, int16_t active) override;
  bool LoggerHasMeasurementData(int16_t logger) override;
  bool LoggerHasRealtimeClock(int16_t logger) override;

  bool CentralBalance(int32_t kind, int16_t device) override;
  bool CentralCalibrate(int32_t kind, int16_t device) override;
  void SetPeakValueDetection(int32_t kind, int16_t device, bool on) override;

 private:
  const DeviceFamily* Family(int32_t kind) const;
  clsSettings* document_;
  // Members initialise in declaration order, so this is built after document_ is set, whatever
  // order the constructor's list has. Keep the two in this order.
  ChannelCommands commands_;
  std::string product_name_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_TREE_DOCUMENT_H_
