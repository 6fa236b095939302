/*
 * Maps a device number to its kind through ranges that do not overlap, so the order of the tests
 * does not affect the result.
 */
#include "common/device_kind.h"

namespace mv {

int32_t DeviceKindFromID(int16_t device_number) {
  const int n = device_number;
  if (n >= 0 && n <= 255) return kDeviceKindLogger;
  if (n >= 260 && n <= 263) return kDeviceKindBusNetwork;
  if (n == 265) return kDeviceKindGantnerNetwork;
  if (n >= 280 && n <= 287) return kDeviceKindEGate;
  if (n >= 300 && n <= 303) return kDeviceKindMeasuringSystem;
  return kDeviceKindNone;
}

}  // namespace mv
