// Restores the virtual-channel control from arbitrary bytes: it must refuse
// or accept them without a fault, and what it accepted must save again.
#include <cstddef>
#include <cstdint>

#include "controls/vchannel/vchannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mv::VChannel control;
  if (mv::SUCCEEDED(control.RestoreSettings(std::span<const uint8_t>(data, size)))) {
    mv::VChannel again;
    (void)again.RestoreSettings(control.SaveSettings());
    for (int32_t p = 0; p <= control.ChannelCount() + 1; ++p) (void)control.Name(p);
  }
  return 0;
}
