#ifndef MV_APP_DOCUMENT_ADAPTER_FAMILY_H_
#define MV_APP_DOCUMENT_ADAPTER_FAMILY_H_

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/document/device_family.h"
#include "app/document/settings.h"

namespace mv {

// "a,b,c": numbers joined by commas, as the controls take channel lists.
std::string JoinNumbers(const std::vector<int>& numbers);

// A channel of the document as the views list it: its identifier and the
// name of its channel object ("" when there is none).
ViewChannel ViewChannelOf(clsSettings& document, int32_t id);

// What the families of adapter devices (bus networks, measuring systems,
// the Gantner network, e.gates) share: the family's table of places in the
// document, and channel objects the devices make on request.
template <typename DeviceType>
class AdapterFamily : public DeviceFamily {
 public:
  explicit AdapterFamily(Description description) : DeviceFamily(WithTable(description)) {}

  int16_t Count(const clsSettings& document) const override {
    return document.TableCount(kind());
  }
  DocumentDevice* Device(const clsSettings& document, int16_t index) const override {
    return At(document, index).get();
  }
  bool Store(clsSettings& document, int16_t index,
             std::shared_ptr<DocumentDevice> device) const override {
    auto typed = std::dynamic_pointer_cast<DeviceType>(std::move(device));
    if (!typed || index < 0 || index >= table_size()) return false;
    document.SetTableDevice(kind(), index, std::move(typed));
    return true;
  }
  ChannelPtr Fetch(const clsSettings& document, int32_t id,
                   const ChannelAddress& where) const override {
    const auto device = At(document, where.device);
    return device ? device->GetChannelByID(id) : nullptr;
  }
  bool ModulesTakeChannels() const override { return true; }
  int32_t ChannelByName(clsSettings& document, const std::string& name) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      const auto device = At(document, i);
      if (!device) continue;
      const int32_t id = device->GetChannelByName(name);
      if (id != -1) return id;
    }
    return -1;
  }
  int64_t ChannelCount(clsSettings& document) const override {
    int64_t total = 0;
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto device = At(document, i)) {
        total += std::max<int32_t>(0, device->TotalChannelCount());
      }
    }
    return total;
  }
  void AppendChannelIDs(clsSettings& document, std::vector<int32_t>* ids) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto device = At(document, i)) device->GetAllChannelIDs(ids);
    }
  }

 protected:
  std::shared_ptr<DeviceType> At(const clsSettings& document, int16_t index) const {
    return std::dynamic_pointer_cast<DeviceType>(document.TableDevice(kind(), index));
  }
  // Kills and drops the device at a place.
  void Drop(clsSettings& document, int16_t index) const {
    if (const auto device = At(document, index)) {
      device->KillMe();
      document.SetTableDevice(kind(), index, nullptr);
    }
  }
  void Put(clsSettings& document, int16_t index, std::shared_ptr<DeviceType> device) const {
    document.SetTableDevice(kind(), index, std::move(device));
  }
  // Finds the device that holds a channel: `find(device, where)` answers
  // whether the device holds it and then fills in the channel's place
  // within the device; the family's kind and the device's index follow.
  template <typename Find>
  bool LocateIn(const clsSettings& document, ChannelAddress* where, Find find) const {
    for (int16_t i = 0; i < Count(document); ++i) {
      const auto device = At(document, i);
      if (device && find(*device, where)) {
        where->kind = this->kind();
        where->device = i;
        return true;
      }
    }
    return false;
  }

 private:
  static Description WithTable(Description description) {
    description.has_table = true;
    return description;
  }
};

// What the Gantner module network and the e.gate share: channels known by
// the wrapper control's channel index.
template <typename DeviceType>
class GantnerLikeFamily : public AdapterFamily<DeviceType> {
 public:
  using AdapterFamily<DeviceType>::AdapterFamily;
  using AdapterFamily<DeviceType>::At;
  using AdapterFamily<DeviceType>::Count;

  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    return this->LocateIn(document, where, [id](DeviceType& device, ChannelAddress* at) {
      const int16_t index = device.ChannelIndex(id);
      if (index < 0) return false;
      at->channel = index;
      return true;
    });
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    if (const auto device = At(document, at.device)) {
      (void)device->ShowChannelProps(device->ChannelID(at.channel));
    }
    return true;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    if (const auto device = At(document, group.device)) {
      (void)device->ShowChannelProps(group.ids.front());
    }
    return true;
  }
  bool IsChannelWritable(clsSettings& document, const ChannelAddress& at,
                         int32_t id) const override {
    const auto device = At(document, at.device);
    return device && device->IsChannelWritable(id);
  }
  bool SetChannelOutput(clsSettings& document, const ChannelAddress& at, int32_t id,
                        double value) const override {
    const auto device = At(document, at.device);
    return device && device->SetChannelOutput(id, value);
  }
  bool HasPropertyWindowOpen(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      const auto device = At(document, i);
      if (device && device->HasPropertyWindowOpen()) return true;
    }
    return false;
  }
  bool Measures(clsSettings& document, const ChannelAddress& at) const override {
    const auto device = At(document, at.device);
    return device && device->IsChannelMeasuring(device->ChannelID(at.channel));
  }
  bool ShowDeviceProperties(clsSettings& document, int16_t index) const override {
    const auto device = At(document, index);
    return device != nullptr && device->ShowProperties();
  }
  // Modules in the wrapper's channel order: a module starts wherever the
  // module number of the next channel differs, named by the control.
  std::optional<ViewDevice> ViewOf(clsSettings& document, int16_t index) const override {
    const auto device = At(document, index);
    if (!device) return std::nullopt;
    ViewDevice view{this->kind(), index,
                    static_cast<int16_t>(this->first_device_number() + index), device->Name(),
                    ConnectStateImage(device->ConnectState()), {}, {}};
    std::vector<int32_t> ids;
    device->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      const int16_t number = device->ChannelModule(id);
      if (view.modules.empty() || view.modules.back().number != number) {
        ViewModule module;
        module.number = number;
        module.text = device->ModuleTextOfChannel(id);
        DressModule(*device, &module);
        view.modules.push_back(std::move(module));
      }
      view.modules.back().channels.push_back(ViewChannelOf(document, id));
    }
    return view;
  }
  DeviceMenus Menus() const override {
    DeviceMenus menus = DeviceFamily::Menus();
    menus.channel_popup = {};
    return menus;
  }
  // Every listed channel in the wrapper's order, numbered by its index, its
  // slot the control's module number.
  void AppendTableRows(clsSettings& document, int16_t index,
                       std::vector<TableRow>* rows) const override {
    const auto device = At(document, index);
    if (!device) return;
    std::vector<int32_t> ids;
    device->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      const int16_t module = device->ChannelModule(id);
      if (!ListsModule(module)) continue;
      const ChannelPtr channel = document.GetChannelByID(id);
      if (!channel) continue;
      TableRow row;
      row.id = id;
      row.name = channel->Name();
      row.type = channel->InputTypeName();
      row.device = device->Name();
      row.slot = std::to_string(module);
      row.slot_data = id;
      row.channel_number = std::to_string(device->ChannelIndex(id));
      row.interval = channel->ScanInterval();
      if (KeepsRates()) {
        row.interval_kind = TableRow::Interval::kRate;
        row.interval = row.interval > 0 ? 1000.0 / row.interval : 0;
      }
      row.description = channel->Description();
      rows->push_back(std::move(row));
    }
  }

 protected:
  // Sets a module's images and whether it gets a node.
  virtual void DressModule(DeviceType& device, ViewModule* module) const = 0;
  // Whether the channel table lists the channels of a module.
  virtual bool ListsModule(int16_t /*module*/) const { return true; }
  // True when the control keeps sample rates in Hz: the table shows them.
  virtual bool KeepsRates() const { return false; }
};

// What the bus networks and the measuring systems share (devices with the
// members of PortAddressedDevice): channels addressed by port, node or
// module address and channel, found and configured through
// the device's control, channel settings copied, pasted, loaded and saved
// there. A family says how a found channel is numbered and how a channel is
// named in the control's channel lists.
template <typename DeviceType>
class PortAddressedFamily : public AdapterFamily<DeviceType> {
 public:
  using AdapterFamily<DeviceType>::AdapterFamily;
  using AdapterFamily<DeviceType>::At;
  using AdapterFamily<DeviceType>::Count;

  bool Locate(const clsSettings& document, int32_t id, ChannelAddress* where) const override {
    return this->LocateIn(document, where, [this, id](DeviceType& device, ChannelAddress* to) {
      ChannelLocation at;
      if (!device.FindChannel(id, &at)) return false;
      to->port = at.port;
      to->slot = at.address;
      to->channel = ChannelNumber(at);
      return true;
    });
  }
  bool CopyChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto device = At(document, at.device);
    if (device) device->CopyChannelSettingsToClipboard(at.port, at.slot, at.channel);
    return device != nullptr;
  }
  bool PasteChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto device = At(document, at.device);
    return device && device->PasteChannelSettingsFromClipboard(at.port, at.slot, at.channel);
  }
  bool LoadChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto device = At(document, at.device);
    if (device) device->LoadChannelSettingsFromFile(at.port, at.slot, at.channel);
    return device != nullptr;
  }
  bool SaveChannelSettings(clsSettings& document, const ChannelAddress& at) const override {
    const auto device = At(document, at.device);
    if (device) device->SaveChannelSettingsToFile(at.port, at.slot, at.channel);
    return device != nullptr;
  }
  bool ConfigureChannel(clsSettings& document, const ChannelAddress& at) const override {
    if (const auto device = At(document, at.device)) {
      std::vector<int> numbers;
      AppendListNumbers(at, &numbers);
      device->ShowChannelProperties(JoinNumbers(numbers));
    }
    return true;
  }
  bool ConfigureChannels(clsSettings& document, const DeviceGroup& group) const override {
    std::vector<int> numbers;
    for (const int32_t id : group.ids) {
      AppendListNumbers(document.GetDeviceSlotChannelNrByID(id), &numbers);
    }
    if (const auto device = At(document, group.device)) {
      device->ShowChannelProperties(JoinNumbers(numbers));
    }
    return true;
  }
  void BeginLocalChanges(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto device = At(document, i)) device->BeginLocalChanges();
    }
  }
  void SendAllParameters(clsSettings& document) const override {
    for (int16_t i = 0; i < Count(document); ++i) {
      if (const auto device = At(document, i)) device->SendAllParameters();
    }
  }
  void SelectDefaultInterface(clsSettings& document, int16_t index) const override {
    if (const auto device = At(document, index)) device->SelectDefaultInterface();
  }
  bool ShowDeviceProperties(clsSettings& document, int16_t index) const override {
    const auto device = At(document, index);
    return device != nullptr && device->ShowPropertyFrame();
  }

 protected:
  // The device's node: its name and the image of its connection state.
  ViewDevice DeviceView(DeviceType& device, int16_t index) const {
    return ViewDevice{this->kind(), index,
                      static_cast<int16_t>(this->first_device_number() + index), device.Name(),
                      StatusImage(device.ConnectState()), {}, {}};
  }
  // The channel number of a found channel in the document's addresses.
  virtual int16_t ChannelNumber(const ChannelLocation& at) const = 0;
  // Appends the numbers that name channel `at` in the control's channel
  // lists.
  virtual void AppendListNumbers(const ChannelAddress& at, std::vector<int>* numbers) const = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTER_FAMILY_H_
