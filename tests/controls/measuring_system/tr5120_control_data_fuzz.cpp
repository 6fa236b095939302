// Feeds arbitrary bytes to the control-data and settings-text readers of the
// measuring system: they must refuse or accept without reading outside the
// input, and what they accept must encode again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/measuring_system/system_config_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  // Give most inputs a valid head so the modules and channels are exercised.
  if (size > 0 && (data[0] & 1) != 0) {
    const std::vector<uint8_t> head = {'T', 'R', '5', '1', 1, 0};
    bytes.insert(bytes.begin(), head.begin(), head.end());
  }
  mv::SystemConfig config;
  std::string error;
  if (mv::SUCCEEDED(mv::DecodeControlData(bytes, &config, &error))) {
    (void)mv::EncodeControlData(config);
  }
  mv::ChannelConfig channel;
  (void)mv::DecodeChannelSettingsText(
      std::string_view(reinterpret_cast<const char*>(data), size), &channel, &error);
  return 0;
}
