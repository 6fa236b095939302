#include "app/views/tree_settings/tree_selection.h"

#include <charconv>

#include "app/document/settings.h"

namespace mv {
namespace {

// The decimal number of `text`; 0 when it holds none (the tree's own keys
// always hold one).
int32_t NumberOf(std::string_view text) {
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

TreeSelection DecodeNodeKey(const std::optional<std::string>& key, const TreeSelection& previous,
                            DeviceTreeDocument& document) {
  TreeSelection s;
  s.slot = previous.slot;
  s.device = -1;
  if (key) {
    const std::string_view k = *key;
    if (k == "Top") {
      s.slot = -1;
    } else if (k.starts_with('D')) {
      s.device = static_cast<int16_t>(NumberOf(k.substr(1)));
      s.slot = -1;
    } else if (k.starts_with('S') && k.size() >= 5) {
      s.device = static_cast<int16_t>(NumberOf(k.substr(1, 3)));
      s.slot = static_cast<int16_t>(NumberOf(k.substr(4)));
    } else if (k.starts_with('C') && k.size() >= 5) {
      s.channel_id = NumberOf(k.substr(4));
    }
  }
  if (s.channel_id != -1) {
    const TreeChannelPlace place = document.LocateChannel(s.channel_id);
    s.kind = place.kind;
    s.device = place.device;
    s.slot = place.slot;
    return s;
  }
  if (!key || s.device == -1) return s;
  const int16_t number = s.device;
  bool must_exist = true;
  if (number >= 0 && number <= document.MaxAddress()) {
    s.kind = kDeviceKindLogger;
  } else if (DeviceKindFromID(static_cast<int16_t>(number)) == kDeviceKindBusNetwork) {
    s.kind = kDeviceKindBusNetwork;
    s.device = static_cast<int16_t>(number - kFirstBusNetworkDeviceNumber);
  } else if (DeviceKindFromID(static_cast<int16_t>(number)) == kDeviceKindMeasuringSystem) {
    s.kind = kDeviceKindMeasuringSystem;
    s.device = static_cast<int16_t>(number - kFirstMeasuringSystemDeviceNumber);
  } else if (number == kGantnerDeviceNumber) {
    s.kind = kDeviceKindGantnerNetwork;
    s.device = 0;
  } else if (DeviceKindFromID(static_cast<int16_t>(number)) == kDeviceKindEGate) {
    s.kind = kDeviceKindEGate;
    s.device = static_cast<int16_t>(number - kFirstEGateDeviceNumber);
  } else if (number == kVirtualGroupDeviceNumber) {
    s.kind = kDeviceKindVirtualGroup;
    s.device = 0;
    must_exist = false;
  } else {
    s.kind = kDeviceKindNone;
    s.device = -1;
    must_exist = false;
  }
  if (must_exist && !document.DeviceExists(s.kind, s.device)) {
    s.kind = kDeviceKindNone;
    s.device = -1;
    s.channel_id = -1;
  }
  return s;
}

}  // namespace mv
