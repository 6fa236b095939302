// The document's family of measuring systems: channels addressed by CAN
// port, module address and channel code (channel × 32 + multiplexer
// sub-channel) through the system's control.
#include "app/document/adapter_family.h"
#include "app/document/document_context.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

constexpr int32_t kClipboardMeasuringSystem = 4;
constexpr int32_t kModuleAddressTextId = 1302;

// Methods that touch a device look it up afresh through At and give a neutral answer when there is
// none, so one const instance can serve the document.
class MeasuringSystemFamily final : public PortAddressedFamily<MeasuringSystemDevice> {
 public:
  MeasuringSystemFamily()
      : PortAddressedFamily({.kind = kDeviceKindMeasuringSystem,
                             .table_size = kMaxMeasuringSystems,
                             .first_device_number = kFirstMeasuringSystemDeviceNumber,
                             .record_section = "TR5120Device"}) {}

  void Kill(clsSettings& document, int16_t index, int16_t location) const override {
    // Location -1 drops the whole system; any other value removes one card and leaves the system
    // in its place. clsSettings::KillDevice evicts stale cached channels after this call.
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
        // The card text is "*", a port letter and the address: 0x0105 gives 'A' + 1 and 5, so
        // "*B5". The unsigned cast above keeps a sign bit out of the shift for ports from 128 up.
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
    // The channel is switched out of use by its combined code. kKept is returned only when the
    // system is missing.
    system->ChannelInUseEx(at.port, at.slot, at.channel, false);
    return Deletion::kDeleted;
  }
  int32_t Balance(clsSettings& document, const DeviceGroup& group, int16_t mode) const override {
    const auto system = At(document, group.device);
    if (!system) return 0;
    // Three parallel lists: entry i of each together names one channel, so they must be filled in
    // step. The group's ids must belong to this one system, because the device number an id
    // resolves to is not passed on.
    std::vector<int16_t> ports, addresses, codes;
    for (const int32_t id : group.ids) {
      const ChannelAddress at = document.GetDeviceSlotChannelNrByID(id);
      ports.push_back(at.port);
      addresses.push_back(at.slot);
      codes.push_back(at.channel);
    }
    const int32_t done = system->BalanceChannels(ports, addresses, codes, mode);
    // Marked changed whatever count came back, even 0.
    document.bDocumentChanged = true;
    return done;
  }
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    if (const auto system = At(document, at.device)) {
      int16_t channel = 0;
      int16_t mux = 0;
      // Code 67 gives channel 2 and sub-channel 3, since 67 = 2 × 32 + 3.
      MeasuringSystemDevice::SplitChannel(at.channel, &channel, &mux);
      // The name is read back after setting, so the caller's string ends up as the system reports
      // it.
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
    // Entries are only cleared here, so a command forbidden earlier stays forbidden.
    if (clipboard != kClipboardMeasuringSystem) (*allowed)[kCmdPasteSettings] = false;
    for (const int e : {3, 4, 9, 10, 11, 13}) (*allowed)[static_cast<size_t>(e)] = false;
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const auto system = At(document, at.device);
    // Both are needed: an interval above 0 and a measurement type other than 0, which stands for a
    // channel without an input type.
    return system && system->MeasIntervalEx(at.port, at.slot, at.channel) > 0 &&
           system->MeasurementTypeEx(at.port, at.slot, at.channel) != 0;
  }

  void NameNewDevice(clsSettings& document, int16_t index,
                     const std::string& name) const override {
    if (const auto system = At(document, index)) system->SetName(name);
  }

  // A module starts wherever (port, address) changes in the system's
  // channel list, named by its own text and serial.
  std::optional<ViewDevice> ViewOf(clsSettings& document, int16_t index) const override {
    const auto system = At(document, index);
    if (!system) return std::nullopt;
    ViewDevice view = DeviceView(*system, index);
    std::string fallback = DocumentText(kModuleAddressTextId);
    if (fallback.empty()) fallback = "Addr. |1 (SN|2)";
    std::vector<int32_t> ids;
    system->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      ChannelLocation at;
      if (!system->FindChannel(id, &at)) continue;
      // Port 1 with address 5 gives 261, the same layout as the card location in ConfigureDevice.
      const int32_t number = at.port * 256 + at.address;
      // Only the last module is compared, so the system's list must keep a module's channels
      // together; one met again after another module would be listed twice.
      if (view.modules.empty() || view.modules.back().number != number) {
        // The cast keeps the value as long as the port is at most 127 (127 × 256 + 255 = 32767).
        const int16_t state = system->CardCommState(static_cast<int16_t>(number));
        ViewModule module;
        module.number = number;
        module.text = MeasuringModuleText(system->ModuleOwnText(at.port, at.address), at.port,
                                          at.address, system->ModuleSerial(at.port, at.address),
                                          fallback);
        // 10 is the bits 2 and 8, and either one makes the module bad: state 5 gives 0 and good,
        // state 8 gives 8 and bad.
        module.image = (state & 10) == 0 ? kImageGood : kImageBad;
        module.refresh_image = ModuleCommImage(state);
        view.modules.push_back(std::move(module));
      }
      // back() is valid here, because the first located channel has opened a module.
      view.modules.back().channels.push_back(ViewChannelOf(document, id));
    }
    return view;
  }
  // Every channel in the system's list order: the module's kind text as
  // the device, the module's slot (also as the slot's item data) and the
  // channel's connection.
  void AppendTableRows(clsSettings& document, int16_t index,
                       std::vector<TableRow>* rows) const override {
    const auto system = At(document, index);
    if (!system) return;
    std::vector<int32_t> ids;
    system->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      ChannelLocation at;
      // Ids without a location or a channel object are left out, so there can be fewer rows than
      // ids.
      if (!system->FindChannel(id, &at)) continue;
      const ChannelPtr channel = document.GetChannelByID(id);
      if (!channel) continue;
      // The Ex calls take channel and sub-channel as one code, the other calls take them apart:
      // channel 2 with sub-channel 3 becomes 67.
      const int16_t code = MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
      TableRow row;
      row.id = id;
      row.name = channel->Name();
      row.type = system->InputTypeName(at.port, at.address, at.channel, at.mux);
      row.device = system->DeviceCardName(at.port, at.address, at.channel, at.mux);
      const int16_t slot = system->CardSlotNumber(at.port, at.address);
      row.slot = std::to_string(slot);
      row.slot_data = slot;
      row.channel_number = system->ChannelConnection(at.port, at.address, at.channel, at.mux);
      // 0 for a channel without an input type.
      row.interval = system->MeasurementTypeEx(at.port, at.address, code) == 0
                         ? 0
                         : system->MeasIntervalEx(at.port, at.address, code);
      row.description = channel->Description();
      rows->push_back(std::move(row));
    }
  }
  DeviceMenus Menus() const override {
    DeviceMenus menus = PortAddressedFamily::Menus();
    menus.peak_values = true;
    return menus;
  }
  bool CentralBalance(clsSettings& document, int16_t index) const override {
    // The result is dropped, and the answer is true even without a system.
    if (const auto system = At(document, index)) (void)system->CentralBalance(0);
    return true;
  }
  bool CentralCalibrate(clsSettings& document, int16_t index) const override {
    if (const auto system = At(document, index)) system->CentralCalibrate();
    return true;
  }
  void SetPeakValueDetection(clsSettings& document, int16_t index, bool on) const override {
    if (const auto system = At(document, index)) system->SetPeakValueDetection(on);
  }

 protected:
  int16_t ChannelNumber(const ChannelLocation& at) const override {
    return MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
  }
  // Port, module address, channel and multiplexer sub-channel.
  void AppendListNumbers(const ChannelAddress& at, std::vector<int>* numbers) const override {
    // Takes the combined code apart again: code 67 is listed as 2 and 3.
    numbers->insert(numbers->end(), {at.port, at.slot, at.channel / 32, at.channel % 32});
  }
};

}  // namespace

const DeviceFamily& MeasuringSystemFamilyOfDocument() {
  // Built on the first call and kept to the program's end, so callers may hold the reference.
  static const MeasuringSystemFamily family;
  return family;
}

}  // namespace mv
