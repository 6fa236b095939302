/*
 * Ticks stop at the first device still reading, so a later e.gate's text waits until those before
 * it finish.
 */
#include "app/devices/busnet/retrieve_progress.h"

namespace mv {

bool RetrieveProgress::Tick() {
  bar_ = (bar_ + kStep) % kMaximum;
  for (GantnerFamilyDevice* device : devices_) {
    if (device == nullptr || !device->IsGettingConfiguration()) continue;
    if (auto* egate = dynamic_cast<EGateDevice*>(device)) label_ = egate->ScanProgress();
    return true;
  }
  return false;
}

}  // namespace mv
