/*
 * Turns the device tree's selection into the data a drag carries. TreeDragData gets the
 * identifiers from DragChannelIds, limits their number and packs them. DragChannelIds takes a
 * single selected channel directly and otherwise searches the snapshot for the device. An empty
 * list means there is nothing to drag.
 */
#include "app/views/tree_settings/tree_drag.h"

#include <limits>

namespace mv {
namespace {

// Appends rather than replaces, so a device's own channels and those of its modules collect in one
// list; entries with id -1 are left out.
void AppendIds(const std::vector<ViewChannel>& channels, std::vector<int32_t>* ids) {
  for (const ViewChannel& channel : channels)
    if (channel.id != -1) ids->push_back(channel.id);
}

}  // namespace

std::vector<int32_t> DragChannelIds(const DeviceTreeSnapshot& snapshot,
                                    const TreeSelection& selection) {
  if (selection.kind == kDeviceKindNone) return {};
  if (selection.channel_id != -1 && selection.slot != -1) return {selection.channel_id};
  // Every channel of the device, or with a slot or module selected, those
  // of that one.
  for (const ViewDevice& device : snapshot.devices) {
    if (device.kind != selection.kind || device.index != selection.device) continue;
    std::vector<int32_t> ids;
    AppendIds(device.channels, &ids);
    for (const ViewModule& module : device.modules)
      if (selection.slot == -1 || module.number == selection.slot) AppendIds(module.channels, &ids);
    return ids;
  }
  return {};
}

std::optional<DragData> TreeDragData(const DeviceTreeSnapshot& snapshot,
                                     const TreeSelection& selection) {
  std::vector<int32_t> ids = DragChannelIds(snapshot, selection);
  if (ids.empty()) return std::nullopt;
  // The count travels as a 16-bit number.
  if (ids.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    ids.resize(std::numeric_limits<int16_t>::max());
  // At most 32767 identifiers remain here, so the size fits the cast below; of 40000, the first
  // 32767 travel.
  std::vector<ChannelID> list(ids.begin(), ids.end());
  DragData data;
  if (!SetChannelListDragData(&data, static_cast<int16_t>(list.size()), list))
    return std::nullopt;
  return data;
}

}  // namespace mv
