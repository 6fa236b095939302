#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/device_view.h"
#include "app/views/tree_settings/device_tree_snapshot.h"

namespace mv {

inline constexpr char kRootKey[] = "Top";

// One node of the device tree: its key tells what it stands for
// ("Top", "D"n, "S"nnn+s, "C"ddd+id), nothing else is kept with it.
struct TreeNode {
  std::string key;
  std::string parent_key;  // "" for the root
  std::string text;
  std::string image;
  bool operator==(const TreeNode&) const = default;
};

// Keys.
std::string DeviceKey(int32_t number);
std::string SlotKey(int32_t device_number, int32_t sub_number);
std::string ChannelKey(int32_t ordinal, int32_t id);

// The whole node list, parents before children, in the tree's order. No
// document: no node at all.
std::vector<TreeNode> BuildTreeNodes(const DeviceTreeSnapshot& snapshot);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_
