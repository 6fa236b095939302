/*
 * Names the menus for a family's views: devices and modules share one popup, channels have their
 * own, and modules open their properties.
 */
#include "app/document/device_family.h"

namespace mv {

DeviceMenus DeviceFamily::Menus() const {
  const ViewPopup device{"mnuNodrexDevice", "mnuNodrexDeviceProperties"};
  return DeviceMenus{.device_menu = "mnuNodrexDevice",
                   .device_popup = device,
                   .module_popup = device,
                   .channel_popup = {"mnuChannels", "mnuChannelModify"},
                   .module_opens_properties = true};
}

}  // namespace mv
