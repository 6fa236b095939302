#include "app/views/tree_settings/tree_drag.h"

#include <limits>

namespace mv {
namespace {

const TreeDevice* FindDevice(const std::vector<TreeDevice>& devices, int16_t index) {
  for (const TreeDevice& device : devices)
    if (device.index == index) return &device;
  return nullptr;
}

void AppendIds(const std::vector<TreeChannel>& channels, std::vector<int32_t>* ids) {
  for (const TreeChannel& channel : channels)
    if (channel.id != -1) ids->push_back(channel.id);
}

// Every channel of a device with modules; with `slot` not -1 only those of
// that module.
std::vector<int32_t> ModuleIds(const TreeDevice& device, int16_t slot) {
  std::vector<int32_t> ids;
  AppendIds(device.channels, &ids);
  for (const TreeModule& module : device.modules)
    if (slot == -1 || module.number == slot) AppendIds(module.channels, &ids);
  return ids;
}

}  // namespace

std::vector<int32_t> DragChannelIds(const DeviceTreeSnapshot& snapshot,
                                    const TreeSelection& selection) {
  const bool channel = selection.channel_id != -1;
  const bool below_device = selection.slot != -1;
  if (channel && selection.kind != kDeviceKindNone &&
      (below_device || selection.kind == kDeviceKindLogger))
    return {selection.channel_id};
  std::vector<int32_t> ids;
  switch (selection.kind) {
    case kDeviceKindLogger: {
      for (const TreeLogger& logger : snapshot.loggers) {
        if (logger.number != selection.device) continue;
        const int slot_count = static_cast<int>(logger.card_slots.size());
        if (below_device) {
          if (selection.slot < 1 || selection.slot > slot_count) return {};
          AppendIds(logger.card_slots[static_cast<size_t>(selection.slot - 1)].channels, &ids);
        } else {
          for (const TreeSlot& slot : logger.card_slots) AppendIds(slot.channels, &ids);
        }
      }
      return ids;
    }
    case kDeviceKindBusNetwork:
      if (const TreeDevice* d = FindDevice(snapshot.bus_networks, selection.device))
        return ModuleIds(*d, -1);
      return {};
    case kDeviceKindMeasuringSystem:
      if (const TreeDevice* d = FindDevice(snapshot.measuring_systems, selection.device))
        return ModuleIds(*d, selection.slot);
      return {};
    case kDeviceKindGantnerNetwork:
      if (const TreeDevice* d = FindDevice(snapshot.gantners, selection.device))
        return ModuleIds(*d, selection.slot);
      return {};
    case kDeviceKindEGate:
      if (const TreeDevice* d = FindDevice(snapshot.egates, selection.device))
        return ModuleIds(*d, selection.slot);
      return {};
    case kDeviceKindVirtualGroup:
      AppendIds(snapshot.virtual_channels, &ids);
      return ids;
    default:
      return {};
  }
}

std::optional<DragData> TreeDragData(const DeviceTreeSnapshot& snapshot,
                                     const TreeSelection& selection) {
  std::vector<int32_t> ids = DragChannelIds(snapshot, selection);
  if (ids.empty()) return std::nullopt;
  // The count travels as a 16-bit number.
  if (ids.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    ids.resize(std::numeric_limits<int16_t>::max());
  std::vector<ChannelID> list(ids.begin(), ids.end());
  DragData data;
  if (!SetChannelListDragData(&data, static_cast<int16_t>(list.size()), list))
    return std::nullopt;
  return data;
}

}  // namespace mv
