// The document's family of measuring systems: channels addressed by CAN
// port, module address and channel code (channel × 32 + multiplexer
// sub-channel) through the system's control.
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

constexpr int32_t kClipboardMeasuringSystem = 4;

class MeasuringSystemFamily final : public AdapterFamily<MeasuringSystemDevice> {
 public:
  MeasuringSystemFamily()
      : AdapterFamily({.kind = kDeviceKindMeasuringSystem,
                       .table_size = kMaxMeasuringSystems,
                       .first_device_number = kFirstMeasuringSystemDeviceNumber,
                       .record_section = "TR5120Device"},
                      &clsSettings::TR5120s, &clsSettings::SetTR5120s,
                      &clsSettings::nTR5120Count) {}

  void Kill(clsSettings& document, int16_t index, int16_t location) const override {
    if (location != -1) {
      if (const auto system = At(document, index)) system->RemoveCard(location);
      return;
    }
    Drop(document, index);
  }
  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      const auto system = At(document, i);
      if (!system) continue;
      ChannelLocation at;
      if (system->FindChannel(id, &at)) {
        where->kind = kind();
        where->device = i;
        where->port = at.port;
        where->slot = at.address;
        where->channel = MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
        return true;
      }
    }
    return false;
  }

  bool CopyChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    if (system) system->CopyChannelSettingsToClipboard(at.port, at.slot, at.channel);
    return system != nullptr;
  }
  bool PasteChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    return system && system->PasteChannelSettingsFromClipboard(at.port, at.slot, at.channel);
  }
  bool LoadChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    if (system) system->LoadChannelSettingsFromFile(at.port, at.slot, at.channel);
    return system != nullptr;
  }
  bool SaveChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    if (system) system->SaveChannelSettingsToFile(at.port, at.slot, at.channel);
    return system != nullptr;
  }
  bool ConfigureDevice(clsSettings& document, int16_t index, int16_t sub_address) const override {
    if (const auto system = At(document, index)) {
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
    return true;
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    if (const auto system = At(document, at.device)) {
      system->ShowChannelProperties(
          JoinNumbers({at.port, at.slot, at.channel / 32, at.channel % 32}));
    }
    return true;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    std::vector<int> numbers;
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      numbers.insert(numbers.end(), {at.port, at.slot, at.channel / 32, at.channel % 32});
    }
    if (const auto system = At(document, group.device)) {
      system->ShowChannelProperties(JoinNumbers(numbers));
    }
    return true;
  }
  Deletion DeleteChannel(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    if (!system) return Deletion::kKept;
    system->ChannelInUseEx(at.port, at.slot, at.channel, false);
    return Deletion::kDeleted;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const auto system = At(document, group.device);
    if (!system) return 0;
    std::vector<int16_t> ports, addresses, codes;
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      ports.push_back(at.port);
      addresses.push_back(at.slot);
      codes.push_back(at.channel);
    }
    const int32_t done = system->BalanceChannels(ports, addresses, codes, mode);
    document.bDocumentChanged = true;
    return done;
  }
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    if (const auto system = At(document, at.device)) {
      int16_t channel = 0;
      int16_t mux = 0;
      MeasuringSystemDevice::SplitChannel(at.channel, &channel, &mux);
      system->SetChannelName(at.port, at.slot, channel, mux, *name);
      *name = system->ChannelName(at.port, at.slot, channel, mux);
    }
  }
  bool IsChannelWritable(clsSettings& document, const ChannelAddress& at,
                         int32_t id) const override {
    const auto system = At(document, at.device);
    return system && system->IsChannelWritable(id);
  }
  bool SetChannelOutput(clsSettings& document, const ChannelAddress& at, int32_t id,
                        double value) const override {
    // The output is sent, yet the answer stays false: the measuring system
    // reports no success, and callers have always read it so.
    if (const auto system = At(document, at.device)) system->SetChannelOutput(id, value);
    return false;
  }
  void BeginLocalChanges(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto system = At(document, i)) system->BeginLocalChanges();
    }
  }
  void SendAllParameters(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto system = At(document, i)) system->SendAllParameters();
    }
  }
  void RestrictCommands(clsSettings& /*document*/, const DeviceGroup& /*group*/,
                        int32_t clipboard, AllowedCommands* allowed) const override {
    if (clipboard != kClipboardMeasuringSystem) (*allowed)[kCmdPasteSettings] = false;
    for (const int e : {3, 4, 9, 10, 11, 13}) (*allowed)[static_cast<size_t>(e)] = false;
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    return system && system->MeasIntervalEx(at.port, at.slot, at.channel) > 0 &&
           system->MeasurementTypeEx(at.port, at.slot, at.channel) != 0;
  }

  void SelectDefaultInterface(clsSettings& document, int16_t index) const override {
    if (const auto system = At(document, index)) system->SelectDefaultInterface();
  }
  void NameNewDevice(clsSettings& document, int16_t index,
                     const std::string& name) const override {
    if (const auto system = At(document, index)) system->SetName(name);
  }
  bool ShowDeviceProperties(clsSettings& document, int16_t index) const override {
    const auto system = At(document, index);
    return system != nullptr && system->ShowPropertyFrame();
  }
};

}  // namespace

const DeviceFamily& MeasuringSystemFamilyOfDocument() {
  static const MeasuringSystemFamily family;
  return family;
}

}  // namespace mv
