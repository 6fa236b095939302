#ifndef MV_COMMON_DEVICE_KIND_H_
#define MV_COMMON_DEVICE_KIND_H_

#include <cstdint>

namespace mv {

// Device kinds of the main program's devices.
inline constexpr int32_t kDeviceKindNone = 0;
inline constexpr int32_t kDeviceKindLogger = 1;
inline constexpr int32_t kDeviceKindBusNetwork = 2;
inline constexpr int32_t kDeviceKindGantnerNetwork = 3;
inline constexpr int32_t kDeviceKindVirtualGroup = 4;
inline constexpr int32_t kDeviceKindEGate = 5;
inline constexpr int32_t kDeviceKindMeasuringSystem = 6;

// The device kind of a device number (the device-tree key): 0-255 loggers,
// 260-263 bus networks, 265 the Gantner module network, 280-287 e.gates,
// 300-303 measuring systems; every other number, the virtual-channel group
// 259 included, gives kDeviceKindNone.
int32_t DeviceKindFromID(int16_t device_number);

}  // namespace mv

#endif  // MV_COMMON_DEVICE_KIND_H_
