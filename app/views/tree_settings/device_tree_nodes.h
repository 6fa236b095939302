#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/views/tree_settings/device_tree_snapshot.h"

namespace mv {

// Image keys of the tree's nodes; "" is a node without image.
inline constexpr char kImageGood[] = "GOOD";
inline constexpr char kImagePoker[] = "POKER";
inline constexpr char kImageBad[] = "BAD";
inline constexpr char kImageLine[] = "LINE";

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

// Image rules of the device nodes.
// Logger: connected GOOD, else BAD.
std::string LoggerImage(bool connected);
// Bus network, measuring system: 1 POKER, 2 GOOD, any other BAD.
std::string StatusImage(int16_t status);
// Gantner network and its modules, e.gates: 0 BAD, 1 POKER, 2 GOOD, other "".
std::string ConnectStateImage(int16_t state);
// Measuring-system module on refresh: bits 2|8 BAD, else bit 4 POKER, else GOOD.
std::string ModuleCommImage(int16_t comm_state);

// Keys.
std::string DeviceKey(int32_t number);
std::string SlotKey(int32_t device_number, int32_t sub_number);
std::string ChannelKey(int32_t ordinal, int32_t id);

// The text of a measuring-system module at (port, address): the module's
// own text `own` followed by " (B3, SB1234)", or, without one, `fallback`
// (string 1302, "Addr. |1 (SN|2)") with |1 the port letter and address
// and |2 the serial.
std::string MeasuringModuleText(const std::string& own, int16_t port, int16_t address,
                                int32_t serial, const std::string& fallback);

// The whole node list, parents before children, in the tree's order. No
// document: no node at all.
std::vector<TreeNode> BuildTreeNodes(const DeviceTreeSnapshot& snapshot);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_NODES_H_
