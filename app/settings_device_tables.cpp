/*
 * Carries out the add-device commands on the document's settings object, using the factory's
 * callbacks to make devices and run dialogs. Each hardware kind maps to its own table accessor,
 * selected by a switch. A logger takes two steps: the dialog leaves it in pending_logger_, and
 * RegisterLogger then moves it into the document under its connect string.
 */
#include "app/settings_device_tables.h"

namespace mv {

bool SettingsDeviceTables::InUse(AddedDevice kind, int index) const {
  // The tables take 16-bit indexes, so `index` must fit that range; a larger value would be
  // changed by the cast and address another place.
  const auto i = static_cast<int16_t>(index);
  switch (kind) {
    case AddedDevice::kBusNetwork: return settings_->Nodrexs(i) != nullptr;
    case AddedDevice::kMeasuringSystem: return settings_->TR5120s(i) != nullptr;
    case AddedDevice::kGantnerNetwork: return settings_->Gantners(i) != nullptr;
    case AddedDevice::kEGate: return settings_->EGates(i) != nullptr;
  }
  // An unlisted kind reads as occupied, so a search for a free place finds none.
  return true;
}

// The device is made before the table is touched, so a failure leaves the place as it was. The
// place is not checked here: the caller picks a free one with InUse first.
bool SettingsDeviceTables::Create(AddedDevice kind, int index) {
  const auto i = static_cast<int16_t>(index);
  switch (kind) {
    case AddedDevice::kBusNetwork: {
      // Calling an empty std::function throws, so a missing maker is turned into null and handled
      // like a maker that returned null.
      auto device = factory_->bus_network ? factory_->bus_network() : nullptr;
      if (device == nullptr) return false;
      settings_->SetNodrexs(i, std::move(device));
      return true;
    }
    case AddedDevice::kMeasuringSystem: {
      auto device = factory_->measuring_system ? factory_->measuring_system() : nullptr;
      if (device == nullptr) return false;
      settings_->SetTR5120s(i, std::move(device));
      return true;
    }
    case AddedDevice::kGantnerNetwork: {
      auto device = factory_->gantner ? factory_->gantner() : nullptr;
      if (device == nullptr) return false;
      settings_->SetGantners(i, std::move(device));
      return true;
    }
    case AddedDevice::kEGate: {
      auto device = factory_->egate ? factory_->egate() : nullptr;
      if (device == nullptr) return false;
      settings_->SetEGates(i, std::move(device));
      return true;
    }
  }
  return false;
}

void SettingsDeviceTables::SelectDefaultInterface(AddedDevice kind, int index) {
  const auto i = static_cast<int16_t>(index);
  // Only these two kinds have a default interface to select; other kinds and empty places are
  // ignored.
  if (kind == AddedDevice::kBusNetwork) {
    if (auto device = settings_->Nodrexs(i)) device->SelectDefaultInterface();
  } else if (kind == AddedDevice::kMeasuringSystem) {
    if (auto device = settings_->TR5120s(i)) device->SelectDefaultInterface();
  }
}

void SettingsDeviceTables::SetName(AddedDevice kind, int index, const std::string& name) {
  if (kind != AddedDevice::kMeasuringSystem) return;
  if (auto device = settings_->TR5120s(static_cast<int16_t>(index))) device->SetName(name);
}

void SettingsDeviceTables::PresetEGate(int index) {
  // Needs the device already in its table, so Create must come first.
  auto device = settings_->EGates(static_cast<int16_t>(index));
  if (device != nullptr && factory_->preset_egate) {
    factory_->preset_egate(*device, static_cast<int16_t>(index));
  }
}

// False covers an empty place as well as a property window that was not accepted. The caller
// cannot tell the two apart.
bool SettingsDeviceTables::ShowProperties(AddedDevice kind, int index) {
  const auto i = static_cast<int16_t>(index);
  switch (kind) {
    case AddedDevice::kBusNetwork: {
      auto device = settings_->Nodrexs(i);
      return device != nullptr && device->ShowPropertyFrame();
    }
    case AddedDevice::kMeasuringSystem: {
      auto device = settings_->TR5120s(i);
      return device != nullptr && device->ShowPropertyFrame();
    }
    case AddedDevice::kGantnerNetwork: {
      auto device = settings_->Gantners(i);
      return device != nullptr && device->ShowProperties();
    }
    case AddedDevice::kEGate: {
      auto device = settings_->EGates(i);
      return device != nullptr && device->ShowProperties();
    }
  }
  return false;
}

void SettingsDeviceTables::KillDevice(AddedDevice kind, int index) {
  // The enum's number is passed on as the document's device code, so kEGate arrives as 5.
  // Renumbering the enum would remove the wrong kind of device.
  settings_->KillDevice(static_cast<int32_t>(kind), static_cast<int16_t>(index), -1);
}

LoggerDialogResult SettingsDeviceTables::ShowLoggerDialog() {
  LoggerDialogResult result;
  if (!factory_->logger_dialog) return result;
  // Replaces a logger left from an earlier dialog that was never registered, dropping this
  // object's reference to it.
  pending_logger_ = factory_->logger_dialog(&result.datalog_settings);
  // Returns a fresh result so that datalog settings the dialog may have written before it was
  // cancelled are not passed on.
  if (pending_logger_ == nullptr) return LoggerDialogResult{};
  result.created = true;
  result.connect_string = pending_logger_->ConnectString();
  return result;
}

// Clears the pending logger afterwards, so a second call without a new dialog registers nothing.
void SettingsDeviceTables::RegisterLogger(const std::string& connect_string) {
  if (pending_logger_ != nullptr) settings_->SetAsDevs(connect_string, pending_logger_);
  pending_logger_.reset();
}

void SettingsDeviceTables::ProcessDatalogSettings(const std::string& connect_string,
                                                  const std::string& settings) {
  // Looks the logger up by connect string, which finds the new one only after RegisterLogger has
  // run with the same string.
  LoggerPtr logger = settings_->asDevs(connect_string);
  if (logger != nullptr && factory_->process_datalog_settings) {
    factory_->process_datalog_settings(*logger, settings);
  }
}

void SettingsDeviceTables::AddVirtualChannel() {
  if (factory_->add_virtual_channel) factory_->add_virtual_channel();
}

void SettingsDeviceTables::AddRosetteChannel() {
  if (factory_->add_rosette_channel) factory_->add_rosette_channel();
}

}  // namespace mv
