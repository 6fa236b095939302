#ifndef MV_APP_SETTINGS_DEVICE_TABLES_H_
#define MV_APP_SETTINGS_DEVICE_TABLES_H_

#include <functional>
#include <memory>
#include <string>

#include "app/document/adapter_devices.h"
#include "app/document/logger_device.h"
#include "app/document/settings.h"
#include "app/shell/add_device.h"

namespace mv {

// Makes the device objects and runs the device dialogs of the Insert menu.
// The device kinds' libraries plug in here; a member left empty (or one
// returning null) means that kind cannot be added yet.
struct DeviceFactory {
  std::function<std::shared_ptr<BusNetworkDevice>()> bus_network;
  std::function<std::shared_ptr<MeasuringSystemDevice>()> measuring_system;
  std::function<std::shared_ptr<GantnerDevice>()> gantner;
  std::function<std::shared_ptr<EGateDevice>()> egate;
  // Sets kEGatePresets on an e.gate's wrapper control, with its table place.
  std::function<void(EGateDevice& device, int16_t index)> preset_egate;
  // The logger family's device-type dialog: the logger it created (null
  // when cancelled) and the datalog settings it read ("" for none).
  std::function<LoggerPtr(std::string* datalog_settings)> logger_dialog;
  // Hands datalog settings to a registered logger.
  std::function<void(LoggerDevice& logger, const std::string& settings)> process_datalog_settings;
  std::function<void()> add_virtual_channel;
  std::function<void()> add_rosette_channel;
};

// The document's device tables as the add-device commands see them.
class SettingsDeviceTables : public DeviceTables {
 public:
  // Neither is owned; both must outlive this object.
  SettingsDeviceTables(clsSettings* settings, const DeviceFactory* factory)
      : settings_(settings), factory_(factory) {}

  bool InUse(AddedDevice kind, int index) const override;
  bool Create(AddedDevice kind, int index) override;
  void SelectDefaultInterface(AddedDevice kind, int index) override;
  void SetName(AddedDevice kind, int index, const std::string& name) override;
  void PresetEGate(int index) override;
  bool ShowProperties(AddedDevice kind, int index) override;
  void KillDevice(AddedDevice kind, int index) override;
  LoggerDialogResult ShowLoggerDialog() override;
  void RegisterLogger(const std::string& connect_string) override;
  void ProcessDatalogSettings(const std::string& connect_string,
                              const std::string& settings) override;
  void AddVirtualChannel() override;
  void AddRosetteChannel() override;

 private:
  clsSettings* settings_;
  const DeviceFactory* factory_;
  LoggerPtr pending_logger_;  // created by the dialog, until registered
};

}  // namespace mv

#endif  // MV_APP_SETTINGS_DEVICE_TABLES_H_
