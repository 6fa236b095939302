/*
 * Runs the Insert menu's add commands against the DeviceTables interface, with a table of kinds
 * deciding the table size and the setup steps after creation. Add finds a free place, creates,
 * presets, announces the change, then shows the properties.
 */
#include "app/shell/add_device.h"

#include "app/document/settings.h"

namespace mv {

namespace {

// What the Insert menu does for each hardware kind, beyond making it.
struct AddedKind {
  AddedDevice kind;
  int table_size;
  bool named;              // gets MeasuringSystemName
  bool default_interface;  // picks its default interface
  bool egate_presets;      // its wrapper control gets kEGatePresets
};

constexpr AddedKind kAddedKinds[] = {
    {AddedDevice::kBusNetwork, kMaxBusNetworks, false, true, false},
    {AddedDevice::kGantnerNetwork, kMaxGantners, false, false, false},
    {AddedDevice::kEGate, kMaxEGates, false, false, true},
    {AddedDevice::kMeasuringSystem, kMaxMeasuringSystems, true, true, false},
};

// Null for a kind without a row. TableSize then gives 0, FirstFree has nothing to search and Add
// returns -1.
const AddedKind* Find(AddedDevice kind) {
  for (const AddedKind& row : kAddedKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

int TableSize(AddedDevice kind) {
  const AddedKind* row = Find(kind);
  return row != nullptr ? row->table_size : 0;
}

// Names count from 1 while places count from 0: place 0 becomes "Cor_1".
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
  // Registration comes before the datalog settings are handed over, because they are delivered to
  // the logger registered under this connect string.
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
  if (const AddedKind* row = Find(kind)) {
    if (row->named) tables_->SetName(kind, index, MeasuringSystemName(index));
    if (row->default_interface) tables_->SelectDefaultInterface(kind, index);
    if (row->egate_presets) tables_->PresetEGate(index);
  }
  changed_();
  refresh_();
  // A cancelled window frees the place again, and the second refresh lets the views drop the
  // device. The index is still returned, so a result of 0 or more does not prove the device was
  // kept.
  if (!tables_->ShowProperties(kind, index)) tables_->KillDevice(kind, index);
  refresh_();
  return index;
}

}  // namespace mv
