// The document's family of bus-node networks: channels addressed by port,
// node and channel through the network's control.
#include "app/document/adapter_family.h"
#include "app/document/document_families.h"
#include "common/device_kind.h"

namespace mv {
namespace {

// RestrictCommands compares this with the kind of settings on the clipboard; pasting stays allowed
// only when the two match.
constexpr int32_t kClipboardBusNetwork = 2;

// Serves the document's bus networks behind the common family interface. Each operation fetches
// the network by its index and must cope with an empty place there. The node of a channel appears
// as `slot` in a ChannelAddress and as `address` in a ChannelLocation.
class BusNetworkFamily final : public PortAddressedFamily<BusNetworkDevice> {
 public:
  BusNetworkFamily()
      : PortAddressedFamily({.kind = kDeviceKindBusNetwork,
                             .table_size = kMaxBusNetworks,
                             .first_device_number = kFirstBusNetworkDeviceNumber,
                             .record_section = "NodrexDevice"}) {}

  void Kill(clsSettings& document, int16_t index, int16_t /*location*/) const override {
    // Removing a network means putting null in its place, which is why the other members test what
    // At returns.
    Put(document, index, nullptr);
  }
  bool ConfigureDevice(clsSettings& document, int16_t index,
                       int16_t /*sub_address*/) const override {
    if (const auto bus = At(document, index)) (void)bus->ShowPropertyFrame();
    // True even for an empty index, and whatever the property frame returned, so
    // ChannelCommands::ConfigureDevice marks the document changed and refreshes.
    return true;
  }
  Deletion DeleteChannel(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    if (!bus) return Deletion::kKept;
    // The network only marks the channel as not in use. With kDeleted the caller then forgets the
    // identifier in the document; kKept would leave it out of the count of deleted channels.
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
    // Counts the identifiers handed over, so a group of three adds 3 to the caller's total; 0 for
    // an absent network can lead to the refusal message.
    return static_cast<int32_t>(group.ids.size());
  }
  void RenameChannel(clsSettings& document, const ChannelAddress& at,
                     std::string* name) const override {
    if (const auto bus = At(document, at.device)) {
      // The name is read back after it is set, so the caller sees the one the network keeps.
      // Without a network, *name stays as it was.
      bus->SetChannelName(at.port, at.slot, at.channel, *name);
      *name = bus->ChannelName(at.port, at.slot, at.channel);
    }
  }
  void RestrictCommands(clsSettings& /*document*/, const DeviceGroup& /*group*/,
                        int32_t clipboard, AllowedCommands* allowed) const override {
    // Entries are only ever cleared here, never set to true, since restrictions of other devices
    // in the same selection must survive.
    if (clipboard != kClipboardBusNetwork) (*allowed)[kCmdPasteSettings] = false;
    // By command number: calibrate, measure sensor, save and load flash, load defaults, the
    // unassigned entry 12 and dynamic balance. Balance and tare stay as they were.
    for (const int e : {3, 4, 9, 10, 11, 12, 13}) (*allowed)[static_cast<size_t>(e)] = false;
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const auto bus = At(document, at.device);
    return bus && bus->MeasIntervalEx(at.port, at.slot, at.channel) > 0;
  }
  // The channels in use directly below the network.
  std::optional<ViewDevice> ViewOf(clsSettings& document, int16_t index) const override {
    const auto bus = At(document, index);
    if (!bus) return std::nullopt;
    ViewDevice view = DeviceView(*bus, index);
    std::vector<int32_t> ids;
    bus->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) view.channels.push_back(ViewChannelOf(document, id));
    return view;
  }
  // Every channel in use, by its node and channel; the network knows the
  // type, the channel object the rest.
  void AppendTableRows(clsSettings& document, int16_t index,
                       std::vector<TableRow>* rows) const override {
    const auto bus = At(document, index);
    if (!bus) return;
    std::vector<int32_t> ids;
    bus->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      ChannelLocation at;
      // An identifier the network cannot locate, or one without a channel object in the document,
      // gets no row, so the table can be shorter than the list of identifiers.
      if (!bus->FindChannel(id, &at)) continue;
      const ChannelPtr channel = document.GetChannelByID(id);
      if (!channel) continue;
      TableRow row;
      row.id = id;
      row.name = channel->Name();
      row.type = bus->InputTypeName(at.port, at.address, at.channel);
      row.device = bus->Name();
      row.slot = std::to_string(at.address);
      // The visible text is the node's address, while the data behind it is the channel's
      // identifier.
      row.slot_data = id;
      row.channel_number = std::to_string(at.channel);
      // 0 for a channel that does not measure.
      row.interval = bus->MeasIntervalEx(at.port, at.address, at.channel);
      row.description = channel->Description();
      rows->push_back(std::move(row));
    }
  }
  DeviceMenus Menus() const override {
    DeviceMenus menus = PortAddressedFamily::Menus();
    // Starts from the base class's menus, then gives modules the channel popup.
    menus.module_popup = menus.channel_popup;
    menus.module_opens_properties = false;
    return menus;
  }
  bool CentralBalance(clsSettings& document, int16_t index) const override {
    if (const auto bus = At(document, index)) bus->CentralBalance();
    return true;
  }

 protected:
  int16_t ChannelNumber(const ChannelLocation& at) const override { return at.channel; }
  void AppendListNumbers(const ChannelAddress& at, std::vector<int>* numbers) const override {
    // The order port, node, channel has to stay fixed, because the numbers are appended without
    // labels.
    numbers->insert(numbers->end(), {at.port, at.slot, at.channel});
  }
};

}  // namespace

const DeviceFamily& BusNetworkFamilyOfDocument() {
  // Created at the first call and shared by all later ones. The one address also matters to
  // ChannelsDelete, which gathers channels by comparing family pointers.
  static const BusNetworkFamily family;
  return family;
}

}  // namespace mv
