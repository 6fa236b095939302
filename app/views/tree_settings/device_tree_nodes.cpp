/*
 * Flattens a snapshot of the devices into a list of nodes that name their parent by key. The root
 * comes first, then each device followed by its own channels and by its modules with theirs.
 */
#include "app/views/tree_settings/device_tree_nodes.h"

#include <cstdio>

namespace mv {

std::string DeviceKey(int32_t number) { return "D" + std::to_string(number); }

// The padding gives the sub number a fixed start for device numbers up to 999: device 7 with sub
// number 2 is "S0072", and readers skip four characters.
std::string SlotKey(int32_t device_number, int32_t sub_number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(device_number));
  return "S" + std::string(digits) + std::to_string(sub_number);
}

// Ordinal 2 with identifier 1234 gives "C0021234".
std::string ChannelKey(int32_t ordinal, int32_t id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(ordinal));
  return "C" + std::string(digits) + std::to_string(id);
}

namespace {

class NodeList {
 public:
  void Add(std::string key, const std::string& parent, std::string text, std::string image) {
    nodes_.push_back({std::move(key), parent, std::move(text), std::move(image)});
  }
  void AddChannels(const std::vector<ViewChannel>& channels, const std::string& parent,
                   int32_t ordinal) {
    for (const ViewChannel& channel : channels) {
      // An identifier of -1 marks a place without a channel, which gets no node.
      if (channel.id == -1) continue;
      Add(ChannelKey(ordinal, channel.id), parent, channel.name, kImageLine);
    }
  }
  // Empties the list, so it is the last call on it.
  std::vector<TreeNode> Take() { return std::move(nodes_); }

 private:
  std::vector<TreeNode> nodes_;
};

}  // namespace

std::vector<TreeNode> BuildTreeNodes(const DeviceTreeSnapshot& snapshot) {
  NodeList list;
  if (!snapshot.has_document) return list.Take();
  list.Add(kRootKey, "", snapshot.product_name, kImageLine);
  int32_t ordinal = 0;
  for (const ViewDevice& device : snapshot.devices) {
    const std::string key = DeviceKey(device.number);
    list.Add(key, kRootKey, device.name, device.image);
    list.AddChannels(device.channels, key, ordinal);
    for (const ViewModule& module : device.modules) {
      // Skips the module's channels as well, since they would name a parent that is not in the
      // list.
      if (!module.has_node) continue;
      const std::string module_key = SlotKey(device.number, module.number);
      list.Add(module_key, key, module.text, module.image);
      list.AddChannels(module.channels, module_key, ordinal);
    }
    // Counts every device, with or without channels; a device's own channels and those of its
    // modules share one ordinal.
    ++ordinal;
  }
  return list.Take();
}

}  // namespace mv
