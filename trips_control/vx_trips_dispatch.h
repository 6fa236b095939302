#ifndef MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_
#define MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_

#include <cstdint>
#include <map>
#include <memory>

#include "platform/rpc/rpc_dispatch.h"
#include "trips_control/vx_trips.h"

namespace mv {

// The late-bound face of a VX_Trips: its _VX_Trips members by DISPID, and its
// events ChangeName and ConfigChange to the advised sinks. A property that
// can be set is read when called without arguments and set with one. A
// stored-properties bag travels as its bytes (VT_ARRAY | VT_UI1, the form a
// configuration file keeps); the font as the bytes of a bag with Name, Size,
// Bold, Italic, Underline and Strikethrough. Wrong counts answer
// DISP_E_BADPARAMCOUNT, values that do not convert DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW, unknown DISPIDs DISP_E_MEMBERNOTFOUND. Runs on the
// control's thread like the control itself.
class VxTripsDispatch final : public DispatchObject {
 public:
  // `control` must outlive this object. Takes over its notifications: the
  // container's property-change reports go to `property_changed`.
  VxTripsDispatch(VX_Trips* control,
                  std::function<void(std::string_view)> property_changed = {});

  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;

 private:
  void Raise(DispId event);

  VX_Trips* control_;
  std::map<uint32_t, std::shared_ptr<EventSink>> sinks_;
  uint32_t next_cookie_ = 1;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_
