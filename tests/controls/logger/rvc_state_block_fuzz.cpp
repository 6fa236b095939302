// Feeds arbitrary bytes to the analog-input state block and settings text
// readers: they must refuse or accept without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/logger/rvc_state_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mv::SettingValues values = mv::DefaultSettings(mv::Tx4vSettings());
  std::string name;
  std::string error;
  std::vector<uint8_t> block(data, data + size);
  // Give most inputs a valid head so the entries are exercised.
  if (size > 0 && (data[0] & 1) != 0) {
    const std::vector<uint8_t> head = {'T', 'X', '4', 'V', 1, 0};
    block.insert(block.begin(), head.begin(), head.end());
  }
  (void)mv::DecodeTx4vStateBlock(block, &values, &name, &error);
  (void)mv::DecodeTx4vSettingsText(
      std::string_view(reinterpret_cast<const char*>(data), size), &values, &error);
  return 0;
}
