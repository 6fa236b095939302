/*
 * Enters three logger controls in a registry, each with a factory that creates an object on
 * demand. The factories hold the bus by shared pointer, so it lives at least as long as they do,
 * and all controls created through them share it.
 */
#include "controls/logger/logger_controls.h"

#include "controls/logger/card_controls.h"
#include "controls/logger/kd7400_ctrl.h"
#include "controls/logger/logger_ids.h"

namespace mv {

HRESULT RegisterLoggerControls(ControlRegistry& registry, std::shared_ptr<LoggerBus> bus) {
  if (bus == nullptr) return E_POINTER;
  HRESULT hr = registry.Register(kKd7400ProgId, kKd7400Clsid,
                                 [bus](std::shared_ptr<ControlObject>* out, std::string*) {
                                   *out = Kd7400Ctrl::Create(bus);
                                   return S_OK;
                                 });
  // The first failure ends the registration; a control registered before it is not taken out
  // again.
  if (FAILED(hr)) return hr;
  hr = registry.Register(kTx2bProgId, kTx2bClsid,
                         [bus](std::shared_ptr<ControlObject>* out, std::string*) {
                           *out = Tx2bCtrl::Create(bus);
                           return S_OK;
                         });
  if (FAILED(hr)) return hr;
  return registry.Register(kRvcProgId, kRvcClsid,
                           [bus](std::shared_ptr<ControlObject>* out, std::string*) {
                             *out = RvcCtrl::Create(bus);
                             return S_OK;
                           });
}

}  // namespace mv
