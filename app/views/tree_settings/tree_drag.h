#ifndef MV_APP_VIEWS_TREE_SETTINGS_TREE_DRAG_H_
#define MV_APP_VIEWS_TREE_SETTINGS_TREE_DRAG_H_

#include <optional>

#include "app/views/tree_settings/device_tree_snapshot.h"
#include "app/views/tree_settings/tree_selection.h"
#include "common/drag_data.h"

namespace mv {

// The channel identifiers a drag of the selection carries: one channel, or
// every channel of the selected slot, module or device, in the tree's order.
std::vector<int32_t> DragChannelIds(const DeviceTreeSnapshot& snapshot,
                                    const TreeSelection& selection);

// The drag data of the selection in the channel-list drag format; none when
// the selection yields no identifier (the drag is refused).
std::optional<DragData> TreeDragData(const DeviceTreeSnapshot& snapshot,
                                     const TreeSelection& selection);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_TREE_DRAG_H_
