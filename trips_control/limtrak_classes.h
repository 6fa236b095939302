#ifndef MV_TRIPS_CONTROL_LIMTRAK_CLASSES_H_
#define MV_TRIPS_CONTROL_LIMTRAK_CLASSES_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/rpc/rpc_client.h"
#include "trips_control/vx_trips.h"

namespace mv {

// The creatable class of the trips control library, as hosts name it.
struct LimtrakClass {
  std::string_view prog_id;  // "Limtrak.VX_Trips"
  std::string_view clsid;
  std::string_view lib_id;
  std::string_view description;
};
const LimtrakClass& VxTripsClass();

// Creates the control that `prog_id` names (or its CLSID), with its own
// DataShare object of the running server; server events run through
// `executor` on the host's UI thread. CO_E_CLASSSTRING for a name the
// library does not serve; the server's failure otherwise, with `error`
// telling why.
[[nodiscard]] HRESULT CreateLimtrakControl(std::string_view prog_id, EventExecutor executor,
                                           VxTripsEnvironment environment,
                                           std::unique_ptr<VX_Trips>* out, std::string* error);

// Registers VX_Trips in the process's control registry (controls/core) under
// its ProgID and class id. Each object the registry creates is a
// VxTripsDispatch owning a new control whose server events run through
// `executor` on the host's UI thread, in the process's language and locale.
[[nodiscard]] HRESULT RegisterLimtrakClasses(EventExecutor executor);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_LIMTRAK_CLASSES_H_
