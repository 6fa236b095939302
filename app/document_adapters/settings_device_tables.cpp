/*
 * Carries out the add-device commands on the document by finding the family of the requested kind
 * and letting it do the work. A device is created and stored first; interface, name, presets and
 * property window then act on it through the same table index. Loggers take another path: the
 * dialog makes one, it is held here as pending, RegisterLogger hands it to the document, and only
 * then can its datalog settings be processed.
 */
#include "app/document_adapters/settings_device_tables.h"

#include "app/document/channel_commands.h"
#include "common/device_kind.h"

namespace mv {

// Relies on the AddedDevice values being the same numbers as the device kind codes.
const DeviceFamily* SettingsDeviceTables::FamilyOf(AddedDevice kind) const {
  return settings_->families().Find(static_cast<int32_t>(kind));
}

bool SettingsDeviceTables::InUse(AddedDevice kind, int index) const {
  const DeviceFamily* family = FamilyOf(kind);
  // Without a family every place counts as taken, so no free place is offered for that kind.
  return family == nullptr || family->Device(*settings_, static_cast<int16_t>(index)) != nullptr;
}

bool SettingsDeviceTables::Create(AddedDevice kind, int index) {
  const DeviceFamily* family = FamilyOf(kind);
  if (family == nullptr) return false;
  auto device = settings_->families().Make(family->kind());
  // Succeeds only if a device could be made and the family accepted it at that index.
  return device != nullptr && family->Store(*settings_, static_cast<int16_t>(index), device);
}

void SettingsDeviceTables::SelectDefaultInterface(AddedDevice kind, int index) {
  if (const DeviceFamily* family = FamilyOf(kind)) {
    family->SelectDefaultInterface(*settings_, static_cast<int16_t>(index));
  }
}

void SettingsDeviceTables::SetName(AddedDevice kind, int index, const std::string& name) {
  if (const DeviceFamily* family = FamilyOf(kind)) {
    family->NameNewDevice(*settings_, static_cast<int16_t>(index), name);
  }
}

void SettingsDeviceTables::PresetEGate(int index) {
  const auto i = static_cast<int16_t>(index);
  const DeviceFamily* family = FamilyOf(AddedDevice::kEGate);
  DocumentDevice* device = family != nullptr ? family->Device(*settings_, i) : nullptr;
  const FamilyPlug& plug = settings_->families().PlugOf(kDeviceKindEGate);
  // The preparation step is optional; without it, or without a device at this place, nothing
  // happens.
  if (device != nullptr && plug.prepare_new) plug.prepare_new(*device, i);
}

bool SettingsDeviceTables::ShowProperties(AddedDevice kind, int index) {
  const DeviceFamily* family = FamilyOf(kind);
  return family != nullptr &&
         family->ShowDeviceProperties(*settings_, static_cast<int16_t>(index));
}

void SettingsDeviceTables::KillDevice(AddedDevice kind, int index) {
  settings_->KillDevice(static_cast<int32_t>(kind), static_cast<int16_t>(index), -1);
}

LoggerDialogResult SettingsDeviceTables::ShowLoggerDialog() {
  LoggerDialogResult result;
  const FamilyPlug& plug = settings_->families().PlugOf(kDeviceKindLogger);
  if (!plug.add_dialog) return result;
  // Replaces any logger still pending from an earlier dialog.
  pending_logger_ = plug.add_dialog(&result.datalog_settings);
  // Returns a fresh result, because the dialog may already have filled in datalog settings before
  // it ended without a logger.
  if (pending_logger_ == nullptr) return LoggerDialogResult{};
  result.created = true;
  result.connect_string = pending_logger_->ConnectString();
  return result;
}

void SettingsDeviceTables::RegisterLogger(const std::string& connect_string) {
  if (pending_logger_ != nullptr) settings_->SetAsDevs(connect_string, pending_logger_);
  // Gives up this object's reference, so a second call without a new dialog registers nothing.
  pending_logger_.reset();
}

void SettingsDeviceTables::ProcessDatalogSettings(const std::string& connect_string,
                                                  const std::string& settings) {
  // Looks the logger up in the document, not in pending_logger_, so it must have been registered
  // under this connect string before.
  LoggerPtr logger = settings_->asDevs(connect_string);
  const FamilyPlug& plug = settings_->families().PlugOf(kDeviceKindLogger);
  if (logger != nullptr && plug.process_datalog_settings) {
    plug.process_datalog_settings(*logger, settings);
  }
}

void SettingsDeviceTables::AddVirtualChannel() { ChannelCommands(*settings_).AddVirtualChannel(); }

void SettingsDeviceTables::AddRosetteChannel() { ChannelCommands(*settings_).AddRosetteChannel(); }

}  // namespace mv
