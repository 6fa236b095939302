// The document's family of measuring systems: channels addressed by CAN
// port, module address and channel code (channel × 32 + multiplexer
// sub-channel) through the system's control.
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

constexpr int32_t kClipboardMeasuringSystem = 4;

class MeasuringSystemFamily final : public PortAddressedFamily<MeasuringSystemDevice> {
 public:
  MeasuringSystemFamily()
      : PortAddressedFamily({.kind = kDeviceKindMeasuringSystem,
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

  void NameNewDevice(clsSettings& document, int16_t index,
                     const std::string& name) const override {
    if (const auto system = At(document, index)) system->SetName(name);
  }

 protected:
  int16_t ChannelNumber(const ChannelLocation& at) const override {
    return MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
  }
  // Port, module address, channel and multiplexer sub-channel.
  void AppendListNumbers(const ChannelAddress& at, std::vector<int>* numbers) const override {
    numbers->insert(numbers->end(), {at.port, at.slot, at.channel / 32, at.channel % 32});
  }
};

}  // namespace

const DeviceFamily& MeasuringSystemFamilyOfDocument() {
  static const MeasuringSystemFamily family;
  return family;
}

}  // namespace mv
