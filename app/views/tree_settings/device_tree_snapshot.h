#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_

#include <string>
#include <vector>

#include "app/document/device_view.h"

namespace mv {

// What the device tree shows of the document at one moment, read through
// DeviceTreeDocument::Snapshot: every device as its family shows it, in the
// document's order (the virtual-channel group last).
struct DeviceTreeSnapshot {
  bool has_document = false;
  std::string product_name;
  std::vector<ViewDevice> devices;

  // The device with the device number `number`; null for none.
  const ViewDevice* FindDevice(int32_t number) const {
    for (const ViewDevice& device : devices)
      if (device.number == number) return &device;
    return nullptr;
  }
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_
