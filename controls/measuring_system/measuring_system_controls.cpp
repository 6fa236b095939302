/*
 * Registers a factory for the TR5120 control whose objects all share one bus.
 */
#include "controls/measuring_system/measuring_system_controls.h"

#include "controls/measuring_system/tr5120_ctrl.h"
#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

HRESULT RegisterMeasuringSystemControls(ControlRegistry& registry,
                                        std::shared_ptr<ModularBus> bus) {
  if (bus == nullptr) return E_POINTER;
  // The factory captures its own shared_ptr, so the bus lives at least as long as the factory
  // does.
  return registry.Register(kTr5120ProgId, kTr5120Clsid,
                           [bus](std::shared_ptr<ControlObject>* out, std::string*) {
                             *out = Tr5120Ctrl::Create(bus);
                             return S_OK;
                           });
}

}  // namespace mv
