#include "app/views/tree_settings/tree_selection.h"

#include <charconv>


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
  // The family whose device numbers hold it; a logger only up to the
  // document's highest internal number.
  const TreeChannelPlace place = document.LocateDevice(s.device);
  s.kind = place.kind;
  s.device = place.device;
  if (s.kind != kDeviceKindNone && !document.DeviceExists(s.kind, s.device)) {
    s.kind = kDeviceKindNone;
    s.device = -1;
    s.channel_id = -1;
  }
  return s;
}

}  // namespace mv
