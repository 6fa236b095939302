/*
 * Turns the user's choices in the add-logger dialog into a logger. Load comes first, as it reads
 * the ports and sets the address back to 1; SelectEntry, SelectModel and LeaveAddress then record
 * the choices. From there the paths split: PrepareRetrieve and FinishRetrieve take over a logger
 * read from the device, Ok makes one from the choices, and Cancel drops it. The outcome stays in
 * the public fields for the caller to read.
 */
#include "app/devices/logger/device_type_dialog.h"

#include "app/document/document_context.h"

namespace mv {
namespace {

constexpr int32_t kKorvinTextID = 1079;
constexpr int32_t kVantrelTextID = 1080;
constexpr int32_t kNotConnectedTextID = 1263;

}  // namespace

DeviceTypeDialog::DeviceTypeDialog(std::shared_ptr<const LoggerServices> services)
    : services_(std::move(services)) {}

void DeviceTypeDialog::Load() {
  std::string ports;
  if (VantrelPtr probe = clsVantrelDevice::Create(services_)) {
    ports = probe->AvailablePorts();
    probe->SelectDeviceEx(0, -1, 1, true);
  }
  DatalogSettings.clear();
  SelectedAddress = 1;
  const LoggerPortList list = ParsePortList(ports);
  entries_.clear();
  entries_.push_back(LoggerPort{-1, 0, DocumentText(kNotConnectedTextID)});
  entries_.insert(entries_.end(), list.ports.begin(), list.ports.end());
  if (list.ports.empty()) {
    selected_entry_ = 0;
    retrieve_enabled_ = false;
  } else {
    // Entry 0 is "Not connected", so port positions shift by one: preselected 0 gives entry 1, and
    // -1 falls back to entry 0, which keeps retrieval disabled.
    selected_entry_ = list.preselected >= 0 ? list.preselected + 1 : 0;
    retrieve_enabled_ = selected_entry_ > 0;
  }
}

// The row picked from these names reaches model_ unchanged and is compared with the logger type
// constants, so their order must match those values.
std::vector<std::string> DeviceTypeDialog::ModelNames() const {
  return {DocumentText(kKorvinTextID), DocumentText(kVantrelTextID)};
}

void DeviceTypeDialog::SelectEntry(int index) {
  // An index outside the entries is stored as -1, for which SelectedPort gives the same type -1
  // and number 0 as "Not connected".
  selected_entry_ = index >= 0 && static_cast<size_t>(index) < entries_.size() ? index : -1;
  retrieve_enabled_ = selected_entry_ > 0;
}

int16_t DeviceTypeDialog::LeaveAddress(const std::string& text) {
  SelectedAddress = AddressFromText(text);
  return SelectedAddress;
}

void DeviceTypeDialog::SelectedPort(int32_t* type, int32_t* number) const {
  *type = -1;
  *number = 0;
  if (selected_entry_ >= 0 && static_cast<size_t>(selected_entry_) < entries_.size()) {
    *type = entries_[selected_entry_].type;
    *number = entries_[selected_entry_].number;
  }
}

bool DeviceTypeDialog::PrepareRetrieve(RetrieveSettingsProgress* progress) {
  SelectedDeviceType = model_;
  if (model_ != kLoggerTypeTwoSlots && model_ != kLoggerTypeThirteenSlots) return false;
  int32_t type = -1, number = 0;
  SelectedPort(&type, &number);
  if (model_ == kLoggerTypeTwoSlots) {
    progress->SetKorvinDevice(SelectedAddress, type, number);
  } else {
    progress->SetVantrelDevice(SelectedAddress, type, number);
  }
  return true;
}

bool DeviceTypeDialog::FinishRetrieve(const RetrieveSettingsProgress& progress) {
  if (!progress.ConfigurationReceived()) return false;
  Device = progress.GetVantrelDevice();
  // The settings are optional: without them the retrieval still succeeds and DatalogSettings keeps
  // its value.
  if (progress.SettingsReceived()) DatalogSettings = progress.DatalogSettings();
  return true;
}

void DeviceTypeDialog::Ok() {
  SelectedDeviceType = model_;
  if (model_ != kLoggerTypeTwoSlots && model_ != kLoggerTypeThirteenSlots) {
    Device.reset();
    return;
  }
  // A logger already held is configured again rather than replaced.
  if (!Device) Device = clsVantrelDevice::Create(services_);
  if (!Device) return;
  Device->SetDeviceType(model_);
  int32_t type = -1, number = 0;
  SelectedPort(&type, &number);
  Device->SelectDeviceEx(type, number, SelectedAddress, true);
  // A logger added this way tells the device that all its slots are empty.
  Device->SetSlotConfiguration();
}

void DeviceTypeDialog::Cancel() {
  SelectedDeviceType = -1;
  Device.reset();
}

}  // namespace mv
