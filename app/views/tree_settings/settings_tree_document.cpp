#include "app/views/tree_settings/settings_tree_document.h"

#include <map>
#include <vector>

#include "app/document/document_context.h"
#include "app/views/tree_settings/device_tree_nodes.h"

namespace mv {
namespace {

constexpr int32_t kVirtualGroupTextId = 1267;
constexpr int32_t kModuleAddressTextId = 1302;

std::string TextOr(int32_t id, const char* fallback) {
  std::string text = DocumentText(id);
  return text.empty() ? fallback : text;
}

std::vector<int32_t> Copy(std::span<const int32_t> ids) { return {ids.begin(), ids.end()}; }

}  // namespace

SettingsTreeDocument::SettingsTreeDocument(clsSettings* document, std::string product_name)
    : document_(document), commands_(*document), product_name_(std::move(product_name)) {}

TreeChannel SettingsTreeDocument::ChannelOf(int32_t id) {
  const ChannelPtr channel = document_->GetChannelByID(id);
  return {id, channel != nullptr ? channel->Name() : ""};
}

DeviceTreeSnapshot SettingsTreeDocument::Snapshot() {
  DeviceTreeSnapshot s;
  s.has_document = true;
  s.product_name = product_name_;
  s.virtual_group_name = TextOr(kVirtualGroupTextId, "Virtual Channels");
  for (int16_t n = 0; n <= document_->MaxAddress && n < kMaxLoggers; ++n) {
    const LoggerPtr logger = document_->intDevs(n);
    if (logger == nullptr) continue;
    TreeLogger entry{n, logger->Name(), logger->Connected(), {}};
    for (int16_t slot_no = 1; slot_no <= logger->slotCount(); ++slot_no) {
      TreeSlot slot_entry;
      if (const SlotPtr slot = logger->Slots(slot_no)) {
        slot_entry.name = slot->Name();
        slot_entry.card = slot->card();
        for (int16_t k = 1; k <= slot->ChannelCount(); ++k) {
          const ChannelPtr channel = slot->channels(k);
          if (channel != nullptr) slot_entry.channels.push_back({channel->id(), channel->Name()});
        }
      }
      entry.card_slots.push_back(std::move(slot_entry));
    }
    s.loggers.push_back(std::move(entry));
  }
  for (int16_t i = 0; i < kMaxBusNetworks; ++i) {
    const auto bus = document_->Nodrexs(i);
    if (bus == nullptr) continue;
    TreeDevice entry{i, bus->Name(), bus->ConnectState(), {}, {}};
    std::vector<int32_t> ids;
    bus->GetAllChannelIDs(&ids);
    for (int32_t id : ids) entry.channels.push_back(ChannelOf(id));
    s.bus_networks.push_back(std::move(entry));
  }
  const std::string fallback = TextOr(kModuleAddressTextId, "Addr. |1 (SN|2)");
  for (int16_t i = 0; i < kMaxMeasuringSystems; ++i) {
    const auto system = document_->TR5120s(i);
    if (system == nullptr) continue;
    TreeDevice entry{i, system->Name(), system->ConnectState(), {}, {}};
    std::vector<int32_t> ids;
    system->GetAllChannelIDs(&ids);
    for (int32_t id : ids) {
      ChannelLocation at;
      if (!system->FindChannel(id, &at)) continue;
      const int32_t number = at.port * 256 + at.address;
      if (entry.modules.empty() || entry.modules.back().number != number) {
        const int16_t state = system->CardCommState(static_cast<int16_t>(number));
        entry.modules.push_back(
            {number,
             MeasuringModuleText(system->ModuleOwnText(at.port, at.address), at.port,
                                 at.address, system->ModuleSerial(at.port, at.address), fallback),
             static_cast<int16_t>((state & 10) == 0 ? 1 : 0), state, {}});
      }
      entry.modules.back().channels.push_back(ChannelOf(id));
    }
    s.measuring_systems.push_back(std::move(entry));
  }
  auto modules_of = [this](GantnerFamilyDevice& device, TreeDevice* entry, auto module_state) {
    std::vector<int32_t> ids;
    device.GetAllChannelIDs(&ids);
    for (int32_t id : ids) {
      const int16_t number = device.ChannelModule(id);
      if (entry->modules.empty() || entry->modules.back().number != number) {
        const int16_t state = module_state(number);
        entry->modules.push_back({number, device.ModuleTextOfChannel(id), state, state, {}});
      }
      entry->modules.back().channels.push_back(ChannelOf(id));
    }
  };
  if (const auto gantner = document_->Gantners(0)) {
    TreeDevice entry{0, gantner->Name(), gantner->ConnectState(), {}, {}};
    modules_of(*gantner, &entry,
               [&gantner](int16_t module) { return gantner->DeviceConnectState(module); });
    s.gantners.push_back(std::move(entry));
  }
  for (int16_t i = 0; i < kMaxEGates; ++i) {
    const auto egate = document_->EGates(i);
    if (egate == nullptr) continue;
    TreeDevice entry{i, egate->Name(), egate->ConnectState(), {}, {}};
    modules_of(*egate, &entry, [](int16_t) { return int16_t{0}; });
    s.egates.push_back(std::move(entry));
  }
  VChannelControl& vchannels = document_->VChn();
  for (int32_t k = 1; k <= vchannels.ChannelCount(); ++k)
    s.virtual_channels.push_back({vchannels.ChannelId(k), vchannels.Name(k)});
  return s;
}

int16_t SettingsTreeDocument::MaxAddress() { return document_->MaxAddress; }

bool SettingsTreeDocument::DeviceExists(int32_t kind, int16_t index) {
  switch (kind) {
    case kDeviceKindLogger: return document_->intDevs(index) != nullptr;
    case kDeviceKindBusNetwork: return document_->Nodrexs(index) != nullptr;
    case kDeviceKindGantnerNetwork: return document_->Gantners(index) != nullptr;
    case kDeviceKindEGate: return document_->EGates(index) != nullptr;
    case kDeviceKindMeasuringSystem: return document_->TR5120s(index) != nullptr;
    case kDeviceKindVirtualGroup: return true;
    default: return false;
  }
}

std::string SettingsTreeDocument::DeviceName(int32_t kind, int16_t index) {
  std::shared_ptr<DocumentDevice> device;
  switch (kind) {
    case kDeviceKindLogger: device = document_->intDevs(index); break;
    case kDeviceKindBusNetwork: device = document_->Nodrexs(index); break;
    case kDeviceKindGantnerNetwork: device = document_->Gantners(index); break;
    case kDeviceKindEGate: device = document_->EGates(index); break;
    case kDeviceKindMeasuringSystem: device = document_->TR5120s(index); break;
    default: break;
  }
  return device != nullptr ? device->Name() : "";
}

TreeChannelPlace SettingsTreeDocument::LocateChannel(int32_t id) {
  const ChannelAddress at = document_->GetDeviceSlotChannelNrByID(id);
  if (at.kind == kDeviceKindNone) return {kDeviceKindNone, -1, at.slot};
  return {at.kind, at.device, at.slot};
}

void SettingsTreeDocument::ChannelCopySettingsToClipboard(int32_t id) {
  commands_.ChannelCopySettingsToClipboard(id);
}
void SettingsTreeDocument::ChannelLoadSettings(int32_t id) { commands_.ChannelLoadSettings(id); }
void SettingsTreeDocument::ChannelSaveSettings(int32_t id) { commands_.ChannelSaveSettings(id); }
void SettingsTreeDocument::ConfigureChannel(int32_t id) { commands_.ConfigureChannel(id); }
void SettingsTreeDocument::ChannelsPasteSettingsFromClipboard(std::span<const int32_t> ids) {
  commands_.ChannelsPasteSettingsFromClipboard(ids);
}
void SettingsTreeDocument::ChannelsSaveFlash(std::span<const int32_t> ids) {
  commands_.ChannelsSaveFlash(ids);
}
void SettingsTreeDocument::ChannelsDelete(std::span<const int32_t> ids) {
  commands_.ChannelsDelete(ids);
}
void SettingsTreeDocument::ChannelsBalance(std::span<const int32_t> ids, int16_t mode) {
  std::vector<int32_t> copy = Copy(ids);
  commands_.ChannelsBalance(copy, mode);
}
void SettingsTreeDocument::ChannelsCalibrate(std::span<const int32_t> ids) {
  std::vector<int32_t> copy = Copy(ids);
  commands_.ChannelsCalibrate(copy);
}
void SettingsTreeDocument::ChannelsLoadDefault(std::span<const int32_t> ids) {
  commands_.ChannelsLoadDefault(ids);
}
void SettingsTreeDocument::ChannelsLoadFromFlash(std::span<const int32_t> ids) {
  commands_.ChannelsLoadFromFlash(ids);
}
void SettingsTreeDocument::ChannelsMeasureSensor(std::span<const int32_t> ids) {
  commands_.ChannelsMeasureSensor(ids);
}
AllowedCommands SettingsTreeDocument::ChannelsAllowedCommands(std::span<const int32_t> ids) {
  std::vector<int32_t> copy = Copy(ids);
  return commands_.ChannelsAllowedCommands(copy);
}
void SettingsTreeDocument::ChannelChangeName(int32_t id, std::string* name) {
  commands_.ChannelChangeName(id, name);
}

void SettingsTreeDocument::KillDevice(int32_t kind, int16_t device, int16_t slot) {
  document_->KillDevice(kind, device, slot);
}
void SettingsTreeDocument::ConfigureDevice(int32_t kind, int16_t device, int16_t slot) {
  commands_.ConfigureDevice(kind, device, slot);
}
void SettingsTreeDocument::ResetPeakValues(int32_t kind, int16_t device) {
  commands_.ResetPeakValues(kind, device);
}
void SettingsTreeDocument::DeviceChangeName(int32_t kind, int16_t device, std::string* name) {
  commands_.DeviceChangeName(kind, device, name);
}

void SettingsTreeDocument::SetSlotCard(int16_t logger, int16_t slot, int32_t card) {
  const LoggerPtr device = document_->intDevs(logger);
  if (device == nullptr) return;
  if (const SlotPtr place = device->Slots(slot)) place->SetCard(card);
}

bool SettingsTreeDocument::IsCardAllowed(int16_t logger, int32_t card, int16_t slot) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->IsCardAllowed(card, slot);
}

void SettingsTreeDocument::RunLoggerCommand(int16_t logger, LoggerCommand command) {
  const LoggerPtr device = document_->intDevs(logger);
  if (device == nullptr) return;
  switch (command) {
    case LoggerCommand::kSynchronizeTime: device->SynchronizeTime(); break;
    case LoggerCommand::kCentralBalance: device->CentralBalance(); break;
    case LoggerCommand::kCentralDynamicBalance: device->CentralDynamicBalance(); break;
    case LoggerCommand::kCentralCalibrate: device->CentralCalibrate(); break;
    case LoggerCommand::kGetConfig: device->GetActualSlotConfiguration(); break;
    case LoggerCommand::kLoadChannelFlash: device->LoadAllChannelFromFlash(); break;
    case LoggerCommand::kStoreAllChannelsFlash: device->StoreAllChannelsInFlash(); break;
    case LoggerCommand::kStartRetrieveDatalog: device->StartRetrieveDatalog(); break;
  }
}

int16_t SettingsTreeDocument::LoggerPeakActive(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr ? device->PeakActive() : int16_t{0};
}

void SettingsTreeDocument::SetLoggerPeakActive(int16_t logger, int16_t active) {
  if (const LoggerPtr device = document_->intDevs(logger)) device->SetPeakActive(active);
}

bool SettingsTreeDocument::LoggerHasMeasurementData(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->HasMeasurementData();
}

bool SettingsTreeDocument::LoggerHasRealtimeClock(int16_t logger) {
  const LoggerPtr device = document_->intDevs(logger);
  return device != nullptr && device->HasRealtimeClock();
}

void SettingsTreeDocument::BusNetworkCentralBalance(int16_t index) {
  if (const auto bus = document_->Nodrexs(index)) bus->CentralBalance();
}

int16_t SettingsTreeDocument::MeasuringSystemCentralBalance(int16_t index, int16_t mode) {
  const auto system = document_->TR5120s(index);
  return system != nullptr ? system->CentralBalance(mode) : int16_t{0};
}

void SettingsTreeDocument::MeasuringSystemCentralCalibrate(int16_t index) {
  if (const auto system = document_->TR5120s(index)) system->CentralCalibrate();
}

void SettingsTreeDocument::MeasuringSystemPeakValues(int16_t index, bool on) {
  if (const auto system = document_->TR5120s(index)) system->SetPeakValueDetection(on);
}

}  // namespace mv
