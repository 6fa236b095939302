#include "app/devices/measuring_system/measuring_system_family.h"

#include "app/devices/measuring_system/tr5120_device.h"
#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

std::shared_ptr<MeasuringSystemDevice> MakeMeasuringSystem(clsSettings* document,
                                                           ControlRegistry& registry) {
  std::shared_ptr<ControlObject> control;
  if (FAILED(registry.Create(kTr5120ProgId, &control)) || control == nullptr) return nullptr;
  return std::make_shared<clsTR5120Device>(document, std::move(control));
}

}  // namespace mv
