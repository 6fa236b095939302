// The document's family of bus-node networks: channels addressed by port,
// node and channel through the network's control.
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

constexpr int32_t kClipboardBusNetwork = 2;

class BusNetworkFamily final : public AdapterFamily<BusNetworkDevice> {
 public:
  BusNetworkFamily()
      : AdapterFamily({.kind = kDeviceKindBusNetwork,
                       .table_size = kMaxBusNetworks,
                       .first_device_number = kFirstBusNetworkDeviceNumber,
                       .record_section = "NodrexDevice"},
                      &clsSettings::Nodrexs, &clsSettings::SetNodrexs,
                      &clsSettings::nNodrexCount) {}

  void Kill(clsSettings& document, int16_t index, int16_t /*location*/) const override {
    Put(document, index, nullptr);
  }
  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      const auto bus = At(document, i);
      if (!bus) continue;
      ChannelLocation at;
      if (bus->FindChannel(id, &at)) {
        where->kind = kind();
        where->device = i;
        where->port = at.port;
        where->slot = at.address;
        where->channel = at.channel;
        return true;
      }
    }
    return false;
  }

  bool CopyChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    if (bus) bus->CopyChannelSettingsToClipboard(at.port, at.slot, at.channel);
    return bus != nullptr;
  }
  bool PasteChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    return bus && bus->PasteChannelSettingsFromClipboard(at.port, at.slot, at.channel);
  }
  bool LoadChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    if (bus) bus->LoadChannelSettingsFromFile(at.port, at.slot, at.channel);
    return bus != nullptr;
  }
  bool SaveChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    if (bus) bus->SaveChannelSettingsToFile(at.port, at.slot, at.channel);
    return bus != nullptr;
  }
  bool ConfigureDevice(clsSettings& document, int16_t index,
                       int16_t /*sub_address*/) const override {
    if (const auto bus = At(document, index)) (void)bus->ShowPropertyFrame();
    return true;
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    if (const auto bus = At(document, at.device)) {
      bus->ShowChannelProperties(JoinNumbers({at.port, at.slot, at.channel}));
    }
    return true;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    std::vector<int> numbers;
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      numbers.insert(numbers.end(), {at.port, at.slot, at.channel});
    }
    if (const auto bus = At(document, group.device)) {
      bus->ShowChannelProperties(JoinNumbers(numbers));
    }
    return true;
  }
  Deletion DeleteChannel(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    if (!bus) return Deletion::kKept;
    bus->SetChannelInUse(at.port, at.slot, at.channel, false);
    return Deletion::kDeleted;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group,
                  int16_t /*mode*/) const override {
    const auto bus = At(document, group.device);
    if (!bus) return 0;
    // The bus nodes know one balance; every mode balances.
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      bus->BalanceChannel(at.port, at.slot, at.channel);
    }
    document.bDocumentChanged = true;
    return static_cast<int32_t>(group.ids.size());
  }
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    if (const auto bus = At(document, at.device)) {
      bus->SetChannelName(at.port, at.slot, at.channel, *name);
      *name = bus->ChannelName(at.port, at.slot, at.channel);
    }
  }
  void BeginLocalChanges(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto bus = At(document, i)) bus->BeginLocalChanges();
    }
  }
  void SendAllParameters(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto bus = At(document, i)) bus->SendAllParameters();
    }
  }
  void RestrictCommands(clsSettings& /*document*/, const DeviceGroup& /*group*/,
                        int32_t clipboard, AllowedCommands* allowed) const override {
    if (clipboard != kClipboardBusNetwork) (*allowed)[kCmdPasteSettings] = false;
    for (const int e : {3, 4, 9, 10, 11, 12, 13}) (*allowed)[static_cast<size_t>(e)] = false;
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    return bus && bus->MeasIntervalEx(at.port, at.slot, at.channel) > 0;
  }

  void SelectDefaultInterface(clsSettings& document, int16_t index) const override {
    if (const auto bus = At(document, index)) bus->SelectDefaultInterface();
  }
  bool ShowDeviceProperties(clsSettings& document, int16_t index) const override {
    const auto bus = At(document, index);
    return bus != nullptr && bus->ShowPropertyFrame();
  }
};

}  // namespace

const DeviceFamily& BusNetworkFamilyOfDocument() {
  static const BusNetworkFamily family;
  return family;
}

}  // namespace mv
