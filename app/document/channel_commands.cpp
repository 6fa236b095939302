#include "app/document/channel_commands.h"

#include "app/document/document_context.h"
#include "common/device_kind.h"
#include "common/server_types.h"

namespace mv {
namespace {

constexpr int32_t kNotPossibleTextID = 1210;
constexpr int32_t kClipboardBusNetwork = 2;
constexpr int32_t kClipboardMeasuringSystem = 4;

std::string Join(const std::vector<int>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers[i]);
  }
  return text;
}

void Clear(AllowedCommands* allowed, std::initializer_list<int> entries) {
  for (const int e : entries) (*allowed)[static_cast<size_t>(e)] = false;
}

}  // namespace

void ChannelCommands::Refuse() const {
  if (DocumentHost* host = document_.host()) {
    host->ShowMessage(DocumentText(kNotPossibleTextID),
                      DocumentText(Program().edition.product_name_id), MessageKind::kInformation);
  }
}

void ChannelCommands::Refresh() const {
  if (DocumentHost* host = document_.host()) host->RefreshContents();
}

ChannelPtr ChannelCommands::LoggerChannel(const ChannelAddress& at) const {
  if (at.kind != kDeviceKindLogger) return nullptr;
  const LoggerPtr logger = document_.intDevs(at.device);
  const auto slot = logger ? logger->Slots(at.slot) : nullptr;
  return slot ? slot->channels(at.channel) : nullptr;
}

bool ChannelCommands::SplitSelectionByDevice(std::span<int32_t> selection,
                                             DeviceGroup* group) const {
  group->kind = 0;
  group->device = 0;
  group->ids.clear();
  for (int32_t& id : selection) {
    if (id == -1) continue;
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    if (at.kind == 0) continue;
    if (group->ids.empty()) {
      group->kind = at.kind;
      group->device = at.device;
    }
    if (at.kind != group->kind || at.device != group->device) continue;
    group->ids.push_back(id);
    id = -1;
  }
  return !group->ids.empty();
}

void ChannelCommands::LoggerChannelCommand(std::span<const int32_t> selection,
                                           LoggerChannelAction action) {
  int done = 0;
  for (const int32_t id : selection) {
    const ChannelPtr channel = LoggerChannel(document_.GetDeviceSlotChannelNrByID(id));
    if (!channel) continue;
    switch (action) {
      case LoggerChannelAction::kSaveFlash:
        channel->StoreSettingsInFlash();
        break;
      case LoggerChannelAction::kLoadDefault:
        channel->LoadDefaultSettings();
        break;
      case LoggerChannelAction::kLoadFlash:
        channel->LoadSettingsFromFlash();
        break;
      case LoggerChannelAction::kMeasureSensor:
        channel->MeasureSensor();
        break;
    }
    ++done;
  }
  if (done == 0) {
    Refuse();
  } else if (action != LoggerChannelAction::kSaveFlash) {
    Refresh();
  }
}

void ChannelCommands::ChannelsSaveFlash(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kSaveFlash);
}
void ChannelCommands::ChannelsLoadDefault(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kLoadDefault);
}
void ChannelCommands::ChannelsLoadFromFlash(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kLoadFlash);
}
void ChannelCommands::ChannelsMeasureSensor(std::span<const int32_t> selection) {
  LoggerChannelCommand(selection, LoggerChannelAction::kMeasureSensor);
}

void ChannelCommands::ChannelCopySettingsToClipboard(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  if (const ChannelPtr channel = LoggerChannel(at)) {
    channel->CopySettingsToClipboard();
  } else if (const auto bus = at.kind == kDeviceKindBusNetwork ? document_.Nodrexs(at.device)
                                                                : nullptr) {
    bus->CopyChannelSettingsToClipboard(at.port, at.slot, at.channel);
  } else if (const auto system = at.kind == kDeviceKindMeasuringSystem
                                     ? document_.TR5120s(at.device)
                                     : nullptr) {
    system->CopyChannelSettingsToClipboard(at.port, at.slot, at.channel);
  } else {
    Refuse();
  }
}

void ChannelCommands::ChannelsPasteSettingsFromClipboard(std::span<const int32_t> selection) {
  int done = 0;
  for (const int32_t id : selection) {
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    bool ok = false;
    if (const ChannelPtr channel = LoggerChannel(at)) {
      ok = channel->PasteSettingsFromClipboard();
    } else if (at.kind == kDeviceKindBusNetwork) {
      if (const auto bus = document_.Nodrexs(at.device)) {
        ok = bus->PasteChannelSettingsFromClipboard(at.port, at.slot, at.channel);
      }
    } else if (at.kind == kDeviceKindMeasuringSystem) {
      if (const auto system = document_.TR5120s(at.device)) {
        ok = system->PasteChannelSettingsFromClipboard(at.port, at.slot, at.channel);
      }
    }
    if (ok) ++done;
  }
  if (done == 0) {
    Refuse();
  } else {
    Refresh();
  }
}

void ChannelCommands::ConfigureDevice(int32_t kind, int16_t device, int16_t sub_address) {
  switch (kind) {
    case kDeviceKindLogger:
      if (const LoggerPtr logger = document_.intDevs(device)) logger->ShowPropertyFrame();
      return;
    case kDeviceKindBusNetwork:
      if (const auto bus = document_.Nodrexs(device)) (void)bus->ShowPropertyFrame();
      break;
    case kDeviceKindGantnerNetwork:
      if (const auto gantner = document_.Gantners(device)) {
        if (sub_address < 0) {
          (void)gantner->ShowProperties();
        } else {
          (void)gantner->ShowDeviceProps(sub_address);
        }
      }
      break;
    case kDeviceKindVirtualGroup:
      document_.VChn().ShowConfiguration();
      break;
    case kDeviceKindEGate:
      if (const auto egate = document_.EGates(device)) (void)egate->ShowProperties();
      break;
    case kDeviceKindMeasuringSystem:
      if (const auto system = document_.TR5120s(device)) {
        if (sub_address == -1) {
          (void)system->ShowPropertyFrame();
        } else {
          // A card location: port in the high byte, module address in the low.
          const auto location = static_cast<uint16_t>(sub_address);
          std::string card = "*";
          card += static_cast<char>('A' + (location >> 8));
          card += std::to_string(location & 0xFF);
          system->ShowChannelProperties(card);
        }
      }
      break;
    default:
      return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ConfigureChannel(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  switch (at.kind) {
    case kDeviceKindLogger:
      if (const ChannelPtr channel = LoggerChannel(at)) channel->ShowPropertyFrame();
      return;
    case kDeviceKindBusNetwork:
      if (const auto bus = document_.Nodrexs(at.device)) {
        bus->ShowChannelProperties(Join({at.port, at.slot, at.channel}));
      }
      break;
    case kDeviceKindGantnerNetwork:
      if (const auto gantner = document_.Gantners(at.device)) (void)gantner->ShowChannelProps(id);
      break;
    case kDeviceKindEGate:
      if (const auto egate = document_.EGates(at.device)) (void)egate->ShowChannelProps(id);
      break;
    case kDeviceKindVirtualGroup: {
      VChannelControl& control = document_.VChn();
      control.SetCurrentChannel(control.ChannelId(at.channel));
      control.ShowConfiguration();
      break;
    }
    case kDeviceKindMeasuringSystem:
      if (const auto system = document_.TR5120s(at.device)) {
        system->ShowChannelProperties(
            Join({at.port, at.slot, at.channel / 32, at.channel % 32}));
      }
      break;
    default:
      return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ConfigureChannels(std::span<int32_t> selection) {
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    const int32_t first = group.ids.front();
    switch (group.kind) {
      case kDeviceKindLogger: {
        // Entry 0 stays empty; the last channel of the group shows the pages.
        std::vector<ChannelPtr> channels(1);
        for (const int32_t id : group.ids) {
          channels.push_back(LoggerChannel(document_.GetDeviceSlotChannelNrByID(id)));
        }
        if (channels.back()) channels.back()->ShowPropertyFrameMulti(channels);
        break;
      }
      case kDeviceKindBusNetwork:
      case kDeviceKindMeasuringSystem: {
        std::vector<int> numbers;
        for (const int32_t id : group.ids) {
          const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
          numbers.insert(numbers.end(), {at.port, at.slot});
          if (group.kind == kDeviceKindBusNetwork) {
            numbers.push_back(at.channel);
          } else {
            numbers.insert(numbers.end(), {at.channel / 32, at.channel % 32});
          }
        }
        if (group.kind == kDeviceKindBusNetwork) {
          if (const auto bus = document_.Nodrexs(group.device)) {
            bus->ShowChannelProperties(Join(numbers));
          }
        } else if (const auto system = document_.TR5120s(group.device)) {
          system->ShowChannelProperties(Join(numbers));
        }
        break;
      }
      case kDeviceKindGantnerNetwork:
      case kDeviceKindEGate: {
        if (group.kind == kDeviceKindGantnerNetwork) {
          if (const auto gantner = document_.Gantners(group.device)) {
            (void)gantner->ShowChannelProps(first);
          }
        } else if (const auto egate = document_.EGates(group.device)) {
          (void)egate->ShowChannelProps(first);
        }
        break;
      }
      case kDeviceKindVirtualGroup:
        document_.VChn().SetCurrentChannel(first);
        document_.VChn().ShowConfiguration();
        break;
      default:
        continue;
    }
    document_.bDocumentChanged = true;
  }
  Refresh();
}

void ChannelCommands::ChannelsDelete(std::span<const int32_t> selection) {
  int done = 0;
  std::vector<int32_t> virtual_ids;
  for (const int32_t id : selection) {
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    bool deleted = false;
    if (at.kind == kDeviceKindBusNetwork) {
      if (const auto bus = document_.Nodrexs(at.device)) {
        bus->SetChannelInUse(at.port, at.slot, at.channel, false);
        deleted = true;
      }
    } else if (at.kind == kDeviceKindMeasuringSystem) {
      if (const auto system = document_.TR5120s(at.device)) {
        system->ChannelInUseEx(at.port, at.slot, at.channel, false);
        deleted = true;
      }
    } else if (at.kind == kDeviceKindVirtualGroup) {
      virtual_ids.push_back(id);
      deleted = true;
    }
    // Channels of loggers, Gantner modules and e.gates belong to hardware.
    if (!deleted) continue;
    document_.ForgetChannel(id);
    ++done;
  }
  if (!virtual_ids.empty()) document_.VChn().DeleteChannels(virtual_ids);
  if (done > 0) {
    Refresh();
  } else {
    Refuse();
  }
}

std::string ChannelCommands::LoggerPositions(const DeviceGroup& group) const {
  std::string list;
  for (const int32_t id : group.ids) {
    const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
    list += ',' + std::to_string((at.slot - 1) * 4 + (at.channel - 1));
  }
  return list;
}

void ChannelCommands::ChannelsBalance(std::span<int32_t> selection, int16_t mode) {
  int32_t done = 0;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    const auto k = static_cast<int32_t>(group.ids.size());
    switch (group.kind) {
      case kDeviceKindLogger: {
        const LoggerPtr logger = document_.intDevs(group.device);
        if (!logger) break;
        // Loggers have no tare: mode 1 calls nothing, yet counts as done and
        // marks the document changed, as the views have always relied on.
        if (mode == kBalanceModeBalance) {
          logger->BalanceChannels(LoggerPositions(group));
        } else if (mode == kBalanceModeDynamic) {
          logger->DynamicBalanceChannels(LoggerPositions(group));
        }
        done += k;
        document_.bDocumentChanged = true;
        break;
      }
      case kDeviceKindBusNetwork: {
        const auto bus = document_.Nodrexs(group.device);
        if (!bus) break;
        // The bus nodes know one balance; every mode balances.
        for (const int32_t id : group.ids) {
          const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
          bus->BalanceChannel(at.port, at.slot, at.channel);
        }
        done += k;
        document_.bDocumentChanged = true;
        break;
      }
      case kDeviceKindGantnerNetwork: {
        const auto gantner = document_.Gantners(group.device);
        if (!gantner) break;
        for (const int32_t id : group.ids) {
          if (gantner->ChannelBalance(id, mode)) ++done;
        }
        for (const int32_t id : group.ids) (void)gantner->ChannelStopBalance(id, mode);
        if (done >= 1) document_.bDocumentChanged = true;
        break;
      }
      case kDeviceKindEGate:
        if (const auto egate = document_.EGates(group.device)) {
          done += egate->BalanceChannels(group.ids, mode);
        }
        break;
      case kDeviceKindMeasuringSystem: {
        const auto system = document_.TR5120s(group.device);
        if (!system) break;
        std::vector<int16_t> ports, addresses, codes;
        for (const int32_t id : group.ids) {
          const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
          ports.push_back(at.port);
          addresses.push_back(at.slot);
          codes.push_back(at.channel);
        }
        done += system->BalanceChannels(ports, addresses, codes, mode);
        document_.bDocumentChanged = true;
        break;
      }
      default:
        break;
    }
  }
  if (done != 0) {
    Refresh();
  } else {
    Refuse();
  }
}

void ChannelCommands::ChannelsCalibrate(std::span<int32_t> selection) {
  int32_t done = 0;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    if (group.kind != kDeviceKindLogger) continue;
    const LoggerPtr logger = document_.intDevs(group.device);
    if (!logger) continue;
    logger->CalibrateChannels(LoggerPositions(group));
    document_.bDocumentChanged = true;
    done += static_cast<int32_t>(group.ids.size());
  }
  if (done != 0) {
    Refresh();
  } else {
    Refuse();
  }
}

void ChannelCommands::ChannelLoadSettings(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  if (const ChannelPtr channel = LoggerChannel(at)) {
    channel->LoadSettingsFromFile();
  } else if (const auto bus = at.kind == kDeviceKindBusNetwork ? document_.Nodrexs(at.device)
                                                                : nullptr) {
    bus->LoadChannelSettingsFromFile(at.port, at.slot, at.channel);
  } else if (const auto system = at.kind == kDeviceKindMeasuringSystem
                                     ? document_.TR5120s(at.device)
                                     : nullptr) {
    system->LoadChannelSettingsFromFile(at.port, at.slot, at.channel);
  } else {
    Refuse();
    return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ChannelSaveSettings(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  if (const ChannelPtr channel = LoggerChannel(at)) {
    channel->SaveSettingsToFile();
  } else if (const auto bus = at.kind == kDeviceKindBusNetwork ? document_.Nodrexs(at.device)
                                                                : nullptr) {
    bus->SaveChannelSettingsToFile(at.port, at.slot, at.channel);
  } else if (const auto system = at.kind == kDeviceKindMeasuringSystem
                                     ? document_.TR5120s(at.device)
                                     : nullptr) {
    system->SaveChannelSettingsToFile(at.port, at.slot, at.channel);
  } else {
    Refuse();
    return;
  }
  document_.bDocumentChanged = true;
  Refresh();
}

void ChannelCommands::ChannelChangeName(int32_t id, std::string* name) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  if (const ChannelPtr channel = LoggerChannel(at)) {
    channel->SetName(*name);
    *name = channel->Name();
  } else if (at.kind == kDeviceKindBusNetwork) {
    if (const auto bus = document_.Nodrexs(at.device)) {
      bus->SetChannelName(at.port, at.slot, at.channel, *name);
      *name = bus->ChannelName(at.port, at.slot, at.channel);
    }
  } else if (at.kind == kDeviceKindMeasuringSystem) {
    if (const auto system = document_.TR5120s(at.device)) {
      int16_t channel = 0;
      int16_t mux = 0;
      MeasuringSystemDevice::SplitChannel(at.channel, &channel, &mux);
      system->SetChannelName(at.port, at.slot, channel, mux, *name);
      *name = system->ChannelName(at.port, at.slot, channel, mux);
    }
  } else if (at.kind == kDeviceKindVirtualGroup) {
    VChannelControl& control = document_.VChn();
    control.SetName(at.channel, *name);
    *name = control.Name(at.channel);
  }
  Refresh();
}

void ChannelCommands::DeviceChangeName(int32_t kind, int16_t device, std::string* name) {
  DocumentDevice* target = nullptr;
  switch (kind) {
    case kDeviceKindLogger:
      target = document_.intDevs(device).get();
      break;
    case kDeviceKindBusNetwork:
      target = document_.Nodrexs(device).get();
      break;
    case kDeviceKindGantnerNetwork:
      target = document_.Gantners(device).get();
      break;
    case kDeviceKindEGate:
      target = document_.EGates(device).get();
      break;
    case kDeviceKindMeasuringSystem:
      target = document_.TR5120s(device).get();
      break;
    default:
      break;
  }
  if (target != nullptr) {
    target->SetName(*name);
    *name = target->Name();
  }
  Refresh();
}

void ChannelCommands::ResetPeakValues(int32_t kind, int16_t device) {
  if (kind != kDeviceKindLogger) return;
  const LoggerPtr logger = document_.intDevs(device);
  if (!logger) return;
  logger->ResetPeakValues();
  for (int16_t s = 1; s <= logger->slotCount(); ++s) {
    const auto slot = logger->Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      if (const ChannelPtr channel = slot->channels(c)) {
        channel->SetPeakValueLow(NoValue);
        channel->SetPeakValueHigh(NoValue);
      }
    }
  }
  Refresh();
}

bool ChannelCommands::IsChannelWritable(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  switch (at.kind) {
    case kDeviceKindGantnerNetwork: {
      const auto gantner = document_.Gantners(at.device);
      return gantner && gantner->IsChannelWritable(id);
    }
    case kDeviceKindEGate: {
      const auto egate = document_.EGates(at.device);
      return egate && egate->IsChannelWritable(id);
    }
    case kDeviceKindVirtualGroup:
      return document_.VChn().IsWritable(at.channel);
    case kDeviceKindMeasuringSystem: {
      const auto system = document_.TR5120s(at.device);
      return system && system->IsChannelWritable(id);
    }
    default:
      return false;
  }
}

bool ChannelCommands::SetChannelOutput(int32_t id, double value) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  switch (at.kind) {
    case kDeviceKindGantnerNetwork: {
      const auto gantner = document_.Gantners(at.device);
      return gantner && gantner->SetChannelOutput(id, value);
    }
    case kDeviceKindEGate: {
      const auto egate = document_.EGates(at.device);
      return egate && egate->SetChannelOutput(id, value);
    }
    case kDeviceKindVirtualGroup: {
      const bool ok = document_.VChn().SetOutput(id, value);
      if (ok) document_.bDocumentChanged = true;
      return ok;
    }
    case kDeviceKindMeasuringSystem:
      // The output is sent, yet the answer stays false: the measuring
      // system reports no success, and callers have always read it so.
      if (const auto system = document_.TR5120s(at.device)) system->SetChannelOutput(id, value);
      return false;
    default:
      return false;
  }
}

bool ChannelCommands::HasPropertyWindowsOpen() {
  if (document_.HasVChn() && document_.VChn().HasPropertyWindowOpen()) return true;
  for (int16_t i = 0; i < document_.nGantnerCount(); ++i) {
    const auto gantner = document_.Gantners(i);
    if (gantner && gantner->HasPropertyWindowOpen()) return true;
  }
  for (int16_t i = 0; i < document_.nEGateCount(); ++i) {
    const auto egate = document_.EGates(i);
    if (egate && egate->HasPropertyWindowOpen()) return true;
  }
  return false;
}

void ChannelCommands::AddVirtualChannel() {
  if (!document_.HasVChn()) return;
  document_.VChn().AddFormulaChannel();
  Refresh();
  document_.VChn().ShowConfiguration();
  Refresh();
}

void ChannelCommands::AddRosetteChannel() {
  if (!document_.HasVChn()) return;
  document_.VChn().AddRosetteChannel();
  Refresh();
}

void ChannelCommands::SetLocalParam() {
  for (int16_t i = 0; i < document_.nNodrexCount(); ++i) {
    if (const auto bus = document_.Nodrexs(i)) bus->BeginLocalChanges();
  }
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    if (const auto system = document_.TR5120s(i)) system->BeginLocalChanges();
  }
}

void ChannelCommands::SendAllParam() {
  for (int16_t i = 0; i < document_.nNodrexCount(); ++i) {
    if (const auto bus = document_.Nodrexs(i)) bus->SendAllParameters();
  }
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    if (const auto system = document_.TR5120s(i)) system->SendAllParameters();
  }
}

bool ChannelCommands::HasTR5120MeasBufferRequestWaiting() {
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    const auto system = document_.TR5120s(i);
    if (system && system->MeasBufferRequestWaiting()) return true;
  }
  return false;
}

void ChannelCommands::AcknowledgeTR5120MeasBuffer(bool accept) {
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    const auto system = document_.TR5120s(i);
    if (!system || !system->MeasBufferRequestWaiting()) continue;
    system->RetrieveBufferedData(accept);
    system->SetMeasBufferRequestWaiting(false);
  }
}

std::string ChannelCommands::GetUsedTR5120DriverNumbers(int16_t leave_out) {
  std::vector<int> numbers;
  for (int16_t i = 0; i < document_.nTR5120Count(); ++i) {
    if (i == leave_out) continue;
    const auto system = document_.TR5120s(i);
    if (!system) continue;
    const int16_t driver = system->DriverNumber();
    if (driver > 0) numbers.push_back(driver);
  }
  return Join(numbers);
}

AllowedCommands ChannelCommands::ChannelsAllowedCommands(std::span<int32_t> selection) {
  AllowedCommands allowed;
  allowed.fill(true);
  if (selection.size() > 1) Clear(&allowed, {kCmdCopySettings, kCmdSaveSettings, kCmdLoadSettings});
  const int32_t clipboard = Program().settings_clipboard_kind;
  DeviceGroup group;
  while (SplitSelectionByDevice(selection, &group)) {
    switch (group.kind) {
      case kDeviceKindLogger:
        allowed[12] = false;
        for (const int32_t id : group.ids) {
          const ChannelPtr channel = LoggerChannel(document_.GetDeviceSlotChannelNrByID(id));
          if (!channel || !channel->CanPasteSettingsFromClipboard()) allowed[kCmdPasteSettings] = false;
        }
        break;
      case kDeviceKindBusNetwork:
        if (clipboard != kClipboardBusNetwork) allowed[kCmdPasteSettings] = false;
        Clear(&allowed, {3, 4, 9, 10, 11, 12, 13});
        break;
      case kDeviceKindGantnerNetwork: {
        Clear(&allowed, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        const auto gantner = document_.Gantners(group.device);
        for (const int32_t id : group.ids) {
          if (!gantner || !gantner->CanBalanceChannel(id, kBalanceModeBalance)) {
            allowed[kCmdBalance] = false;
          }
          if (!gantner || !gantner->CanBalanceChannel(id, kBalanceModeTare)) {
            allowed[kCmdTare] = false;
          }
        }
        break;
      }
      case kDeviceKindEGate: {
        Clear(&allowed, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        const auto egate = document_.EGates(group.device);
        if (!egate || !egate->CanBalanceChannels(group.ids, kBalanceModeBalance)) {
          allowed[kCmdBalance] = false;
        }
        if (!egate || !egate->CanBalanceChannels(group.ids, kBalanceModeTare)) {
          allowed[kCmdTare] = false;
        }
        break;
      }
      case kDeviceKindMeasuringSystem:
        if (clipboard != kClipboardMeasuringSystem) allowed[kCmdPasteSettings] = false;
        Clear(&allowed, {3, 4, 9, 10, 11, 13});
        break;
      default:
        allowed.fill(false);
        break;
    }
  }
  return allowed;
}

}  // namespace mv
