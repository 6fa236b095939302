#ifndef MV_APP_VIEWS_TREE_SETTINGS_TREE_SELECTION_H_
#define MV_APP_VIEWS_TREE_SETTINGS_TREE_SELECTION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "app/views/tree_settings/device_tree_document.h"

namespace mv {

// The device tree's selection: the kind and index of a device, its slot or
// module, and one channel.
struct TreeSelection {
  int32_t kind = kDeviceKindNone;
  int16_t device = 0;
  int16_t slot = 0;
  int32_t channel_id = -1;
  bool operator==(const TreeSelection&) const = default;
};

// Decodes a node key (none: no node) into the selection; `previous` gives
// the slot that a key without one keeps. A device, slot or module of a
// device that no longer exists decodes to no selection.
TreeSelection DecodeNodeKey(const std::optional<std::string>& key, const TreeSelection& previous,
                            DeviceTreeDocument& document);


}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_TREE_SELECTION_H_
