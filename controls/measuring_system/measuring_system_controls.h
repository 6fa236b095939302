#ifndef MV_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_CONTROLS_H_
#define MV_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_CONTROLS_H_

#include <memory>

#include "controls/core/control_registry.h"
#include "controls/measuring_system/modular_bus.h"

namespace mv {

// Registers TR5120Ctrl under its ProgID and class id in `registry`; every
// object it creates works on `bus`. E_POINTER without a bus.
[[nodiscard]] HRESULT RegisterMeasuringSystemControls(ControlRegistry& registry,
                                                      std::shared_ptr<ModularBus> bus);

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_CONTROLS_H_
