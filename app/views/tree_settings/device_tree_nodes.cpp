#include "app/views/tree_settings/device_tree_nodes.h"

#include <cstdio>

#include "app/document/settings.h"
#include "app/document/slot.h"

namespace mv {

std::string LoggerImage(bool connected) { return connected ? kImageGood : kImageBad; }

std::string StatusImage(int16_t status) {
  if (status == 1) return kImagePoker;
  if (status == 2) return kImageGood;
  return kImageBad;
}

std::string ConnectStateImage(int16_t state) {
  switch (state) {
    case 0: return kImageBad;
    case 1: return kImagePoker;
    case 2: return kImageGood;
    default: return "";
  }
}

std::string ModuleCommImage(int16_t comm_state) {
  if ((comm_state & 10) != 0) return kImageBad;
  if ((comm_state & 4) != 0) return kImagePoker;
  return kImageGood;
}

std::string DeviceKey(int32_t number) { return "D" + std::to_string(number); }

std::string SlotKey(int32_t device_number, int32_t sub_number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(device_number));
  return "S" + std::string(digits) + std::to_string(sub_number);
}

std::string ChannelKey(int32_t ordinal, int32_t id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(ordinal));
  return "C" + std::string(digits) + std::to_string(id);
}

namespace {

void ReplaceFirst(std::string* text, std::string_view what, const std::string& with) {
  const size_t at = text->find(what);
  if (at != std::string::npos) text->replace(at, what.size(), with);
}

class NodeList {
 public:
  void Add(std::string key, const std::string& parent, std::string text, std::string image) {
    nodes_.push_back({std::move(key), parent, std::move(text), std::move(image)});
  }
  void AddChannels(const std::vector<TreeChannel>& channels, const std::string& parent,
                   int32_t ordinal) {
    for (const TreeChannel& channel : channels) {
      if (channel.id == -1) continue;
      Add(ChannelKey(ordinal, channel.id), parent, channel.name, kImageLine);
    }
  }
  std::vector<TreeNode> Take() { return std::move(nodes_); }

 private:
  std::vector<TreeNode> nodes_;
};

}  // namespace

std::string MeasuringModuleText(const std::string& own, int16_t port, int16_t address,
                                int32_t serial, const std::string& fallback) {
  const std::string letter(1, static_cast<char>(65 + port));
  if (own.empty()) {
    std::string text = fallback;
    ReplaceFirst(&text, "|1", letter + std::to_string(address));
    ReplaceFirst(&text, "|2", std::to_string(serial));
    return text;
  }
  return own + " (" + letter + std::to_string(address) + ", SB" + std::to_string(serial) + ")";
}

std::vector<TreeNode> BuildTreeNodes(const DeviceTreeSnapshot& snapshot) {
  NodeList list;
  if (!snapshot.has_document) return list.Take();
  list.Add(kRootKey, "", snapshot.product_name, kImageLine);
  int32_t ordinal = 0;

  for (const TreeLogger& logger : snapshot.loggers) {
    const std::string device = DeviceKey(logger.number);
    list.Add(device, kRootKey, logger.name, LoggerImage(logger.connected));
    const int slot_count = static_cast<int>(logger.card_slots.size());
    for (int s = 1; s <= slot_count; ++s) {
      // A four-channel card in slot 1 of a two-slot logger takes slot 2's place.
      if (s == 2 && slot_count == 2 && logger.card_slots[0].card == kCardTX4B) break;
      const TreeSlot& slot = logger.card_slots[static_cast<size_t>(s - 1)];
      const std::string key = SlotKey(logger.number, s);
      list.Add(key, device, slot.name, kImageLine);
      list.AddChannels(slot.channels, key, ordinal);
    }
    ++ordinal;
  }
  for (const TreeDevice& bus : snapshot.bus_networks) {
    const std::string device = DeviceKey(kFirstBusNetworkDeviceNumber + bus.index);
    list.Add(device, kRootKey, bus.name, StatusImage(bus.connect_state));
    list.AddChannels(bus.channels, device, ordinal);
    ++ordinal;
  }
  for (const TreeDevice& system : snapshot.measuring_systems) {
    const int32_t number = kFirstMeasuringSystemDeviceNumber + system.index;
    const std::string device = DeviceKey(number);
    list.Add(device, kRootKey, system.name, StatusImage(system.connect_state));
    for (const TreeModule& module : system.modules) {
      const std::string key = SlotKey(number, module.number);
      list.Add(key, device, module.text, module.state != 0 ? kImageGood : kImageBad);
      list.AddChannels(module.channels, key, ordinal);
    }
    ++ordinal;
  }
  for (const TreeDevice& gantner : snapshot.gantners) {
    const std::string device = DeviceKey(kGantnerDeviceNumber);
    list.Add(device, kRootKey, gantner.name, ConnectStateImage(gantner.connect_state));
    for (const TreeModule& module : gantner.modules) {
      const std::string key = SlotKey(kGantnerDeviceNumber, module.number);
      list.Add(key, device, module.text, ConnectStateImage(module.state));
      list.AddChannels(module.channels, key, ordinal);
    }
    ++ordinal;
  }
  for (const TreeDevice& egate : snapshot.egates) {
    const int32_t number = kFirstEGateDeviceNumber + egate.index;
    const std::string device = DeviceKey(number);
    list.Add(device, kRootKey, egate.name, ConnectStateImage(egate.connect_state));
    for (const TreeModule& module : egate.modules) {
      if (module.number <= 0) continue;  // channels outside a module get no node
      const std::string key = SlotKey(number, module.number);
      list.Add(key, device, module.text, kImageLine);
      list.AddChannels(module.channels, key, ordinal);
    }
    ++ordinal;
  }
  const std::string group = DeviceKey(kVirtualGroupDeviceNumber);
  list.Add(group, kRootKey, snapshot.virtual_group_name, kImageLine);
  list.AddChannels(snapshot.virtual_channels, group, ordinal);
  return list.Take();
}

}  // namespace mv
