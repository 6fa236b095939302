// Restores the virtual-channel control from arbitrary bytes, as they come and
// sealed as a property bag so that the state reader itself is reached: it
// must refuse or accept them without a fault, and what it accepted must save
// again.
#include <cstddef>
#include <cstdint>

#include "controls/vchannel/vchannel.h"
#include "tests/testing/sealed_bag.h"

namespace {

void Restore(std::span<const uint8_t> bytes) {
  mv::VChannel control;
  if (mv::SUCCEEDED(control.RestoreSettings(bytes))) {
    mv::VChannel again;
    (void)again.RestoreSettings(control.SaveSettings());
    for (int32_t p = 0; p <= control.ChannelCount() + 1; ++p) (void)control.Name(p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Restore(std::span<const uint8_t>(data, size));
  Restore(mv::SealedPropertyBag(data, size));
  return 0;
}
