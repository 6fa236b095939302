#ifndef MV_APP_DEVICES_LOGGER_DEVICE_TYPE_DIALOG_H_
#define MV_APP_DEVICES_LOGGER_DEVICE_TYPE_DIALOG_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/port_list.h"
#include "app/devices/logger/retrieve_settings_progress.h"
#include "app/devices/logger/vantrel_device.h"

namespace mv {

// The logic of the add-logger dialog (frmDeviceTypeDialog): the model, the
// communication port and the hardware address, and either a new logger with
// empty slots (OK) or one read from the device (Get Configuration, through
// RetrieveSettingsProgress). The window shows `entries()` and the models
// and reports the user's choices here. User-interface thread only.
class DeviceTypeDialog {
 public:
  explicit DeviceTypeDialog(std::shared_ptr<const LoggerServices> services);

  // The dialog opens: learns the ports from a short-lived logger and fills
  // the port entries ("Not connected" first) and the models.
  void Load();

  // The model names, Korvin first.
  std::vector<std::string> ModelNames() const;
  // The port entries, "Not connected" first.
  const std::vector<LoggerPort>& entries() const { return entries_; }
  int selected_entry() const { return selected_entry_; }
  bool retrieve_enabled() const { return retrieve_enabled_; }

  // The user picks a port entry (-1: none) or a model (-1: none).
  void SelectEntry(int index);
  void SelectModel(int index) { model_ = index; }
  // The address box loses the focus: the address its text gives; the box
  // shows it again.
  int16_t LeaveAddress(const std::string& text);

  // "Get Configuration from Device": false when no model is chosen.
  // Otherwise `progress` is set up for the model, address and port; the
  // window shows it modally and then calls FinishRetrieve.
  bool PrepareRetrieve(RetrieveSettingsProgress* progress);
  // After the progress window closed: true when this dialog closes too
  // (the configuration was read).
  bool FinishRetrieve(const RetrieveSettingsProgress& progress);
  // "OK": makes and selects the logger of the chosen model (none without a
  // model). The dialog closes.
  void Ok();
  // "Cancel": nothing is added. The dialog closes.
  void Cancel();

  // Public fields the main window reads.
  int32_t SelectedDeviceType = -1;
  int16_t SelectedAddress = 1;
  VantrelPtr Device;
  std::string DatalogSettings;

 private:
  // Type and number of the selected entry; -1 and 0 when none is.
  void SelectedPort(int32_t* type, int32_t* number) const;

  std::shared_ptr<const LoggerServices> services_;
  std::vector<LoggerPort> entries_;
  int selected_entry_ = -1;
  int model_ = -1;
  bool retrieve_enabled_ = false;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_DEVICE_TYPE_DIALOG_H_
