#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_

#include <memory>

#include "app/document/adapter_devices.h"
#include "controls/core/control_registry.h"

namespace mv {

class clsSettings;

// A new measuring system of `document` with a new TR5120Ctrl made by
// `registry`; null when the control cannot be created (the family is then
// not available).
std::shared_ptr<MeasuringSystemDevice> MakeMeasuringSystem(
    clsSettings* document, ControlRegistry& registry = ControlRegistry::Instance());

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_
