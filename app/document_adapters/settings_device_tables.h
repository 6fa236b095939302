#ifndef MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DEVICE_TABLES_H_
#define MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DEVICE_TABLES_H_

#include <functional>
#include <memory>
#include <string>

#include "app/document/settings.h"
#include "app/shell/add_device.h"

namespace mv {

// The document's device tables as the add-device commands see them: each
// kind's family (and what its library plugged in, see DeviceFamilies) makes
// the devices, prepares them and opens their property windows; a family that
// is not plugged in cannot be added.
class SettingsDeviceTables : public DeviceTables {
 public:
  // `settings` is not owned and must outlive this object.
  explicit SettingsDeviceTables(clsSettings* settings) : settings_(settings) {}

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
  const DeviceFamily* FamilyOf(AddedDevice kind) const;

  clsSettings* settings_;
  LoggerPtr pending_logger_;  // created by the dialog, until registered
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DEVICE_TABLES_H_
