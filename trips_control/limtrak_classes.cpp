/*
 * Ties the control to its class names. Hosts can create it directly, or through the process
 * registry, whose factory calls the same creation function and wraps the result in a dispatch
 * object. Either way a server connection is made first and handed over to the control.
 */
#include "trips_control/limtrak_classes.h"

#include "controls/core/control_registry.h"
#include "interfaces/vx_trips_members.h"
#include "trips_control/remote_trips_server.h"
#include "trips_control/vx_trips_dispatch.h"

namespace mv {

const LimtrakClass& VxTripsClass() {
  static const LimtrakClass kClass{kVxTripsProgId, kVxTripsClsid, kLimtrakLibId, "VX_Trips Control"};
  return kClass;
}

HRESULT CreateLimtrakControl(std::string_view prog_id, EventExecutor executor,
                             VxTripsEnvironment environment, std::unique_ptr<VX_Trips>* out,
                             std::string* error) {
  // The ProgID and the class id are both accepted, compared exactly, including case.
  if (prog_id != VxTripsClass().prog_id && prog_id != VxTripsClass().clsid) {
    *error = "Limtrak serves no class named \"" + std::string(prog_id) + "\"";
    return CO_E_CLASSSTRING;
  }
  std::unique_ptr<TripsServer> server;
  if (const HRESULT hr = RemoteTripsServer::Create(std::move(executor), &server, error);
      FAILED(hr)) {
    return hr;
  }
  const HRESULT hr = VX_Trips::Create(std::move(server), std::move(environment), out);
  // VX_Trips::Create takes no error text, so the message is made here; a failed connection above
  // has its own.
  if (FAILED(hr)) *error = "the control could not register with the server: " + HResultText(hr);
  return hr;
}

HRESULT RegisterLimtrakClasses(EventExecutor executor) {
  // The factory keeps a copy of the executor because it runs long after this call returns. It
  // reads the environment anew for each object.
  return ControlRegistry::Instance().Register(
      std::string(VxTripsClass().prog_id), std::string(VxTripsClass().clsid),
      [executor](std::shared_ptr<ControlObject>* object, std::string* error) {
        std::unique_ptr<VX_Trips> control;
        const HRESULT hr = CreateLimtrakControl(VxTripsClass().prog_id, executor,
                                                ProcessVxTripsEnvironment(), &control, error);
        // `*object` stays untouched on failure.
        if (FAILED(hr)) return hr;
        *object = std::make_shared<VxTripsDispatch>(std::move(control));
        return S_OK;
      });
}

}  // namespace mv
