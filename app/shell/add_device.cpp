#include "app/shell/add_device.h"

namespace mv {

int TableSize(AddedDevice kind) {
  switch (kind) {
    case AddedDevice::kBusNetwork: return 4;
    case AddedDevice::kMeasuringSystem: return 4;
    case AddedDevice::kGantnerNetwork: return 1;
    case AddedDevice::kEGate: return 8;
  }
  return 0;
}

std::string MeasuringSystemName(int index) { return "Cor_" + std::to_string(index + 1); }

int AddDeviceCommands::FirstFree(AddedDevice kind) const {
  for (int index = 0; index < TableSize(kind); ++index) {
    if (!tables_->InUse(kind, index)) return index;
  }
  return -1;
}

void AddDeviceCommands::AddLogger() {
  const LoggerDialogResult result = tables_->ShowLoggerDialog();
  if (!result.created) return;
  tables_->RegisterLogger(result.connect_string);
  changed_();
  refresh_();
  if (!result.datalog_settings.empty()) {
    tables_->ProcessDatalogSettings(result.connect_string, result.datalog_settings);
  }
}

int AddDeviceCommands::Add(AddedDevice kind) {
  const int index = FirstFree(kind);
  if (index < 0 || !tables_->Create(kind, index)) return -1;
  switch (kind) {
    case AddedDevice::kMeasuringSystem:
      tables_->SetName(kind, index, MeasuringSystemName(index));
      tables_->SelectDefaultInterface(kind, index);
      break;
    case AddedDevice::kBusNetwork:
      tables_->SelectDefaultInterface(kind, index);
      break;
    case AddedDevice::kEGate:
      tables_->PresetEGate(index);
      break;
    case AddedDevice::kGantnerNetwork:
      break;
  }
  changed_();
  refresh_();
  if (!tables_->ShowProperties(kind, index)) tables_->KillDevice(kind, index);
  refresh_();
  return index;
}

}  // namespace mv
