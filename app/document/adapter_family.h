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

// What the families of adapter devices (bus networks, measuring systems,
// the Gantner network, e.gates) share: a table of the document reached
// through its typed accessors, and channel objects the devices make on
// request.
template <typename DeviceType>
class AdapterFamily : public DeviceFamily {
 public:
  using Getter = std::shared_ptr<DeviceType> (clsSettings::*)(int16_t) const;
  using Setter = void (clsSettings::*)(int16_t, std::shared_ptr<DeviceType>);
  using Counter = int16_t (clsSettings::*)() const;

  AdapterFamily(const Description& description, Getter get, Setter set, Counter count)
      : DeviceFamily(description), get_(get), set_(set), count_(count) {}

  int16_t Count(const clsSettings& document) const override { return (document.*count_)(); }
  DocumentDevice* Device(const clsSettings& document, int16_t index) const override {
    return At(document, index).get();
  }
  bool Store(clsSettings& document, int16_t index,
             std::shared_ptr<DocumentDevice> device) const override {
    auto typed = std::dynamic_pointer_cast<DeviceType>(std::move(device));
    if (!typed || index < 0 || index >= table_size()) return false;
    (document.*set_)(index, std::move(typed));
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
    return (document.*get_)(index);
  }
  // Kills and drops the device at a place.
  void Drop(clsSettings& document, int16_t index) const {
    if (const auto device = At(document, index)) {
      device->KillMe();
      (document.*set_)(index, nullptr);
    }
  }
  void Put(clsSettings& document, int16_t index, std::shared_ptr<DeviceType> device) const {
    (document.*set_)(index, std::move(device));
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
  Getter get_;
  Setter set_;
  Counter count_;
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
  // The channel number of a found channel in the document's addresses.
  virtual int16_t ChannelNumber(const ChannelLocation& at) const = 0;
  // Appends the numbers that name channel `at` in the control's channel
  // lists.
  virtual void AppendListNumbers(const ChannelAddress& at, std::vector<int>* numbers) const = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTER_FAMILY_H_
