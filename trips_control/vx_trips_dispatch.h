#ifndef MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_
#define MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_

#include <cstdint>
#include <memory>

#include "controls/core/control_member.h"
#include "controls/core/control_object.h"
#include "trips_control/vx_trips.h"

namespace mv {

// The late-bound face of a VX_Trips, as the control registry hands it to
// hosts: its _VX_Trips members by DISPID (and their names), its events
// ChangeName and ConfigChange to the advised sinks, and its property pages. A property that
// can be set is read when called without arguments and set with one. A
// stored-properties bag travels as its bytes (VT_ARRAY | VT_UI1, the form a
// configuration file keeps); the font as the bytes of a bag with Name, Size,
// Bold, Italic, Underline and Strikethrough. Wrong counts answer
// DISP_E_BADPARAMCOUNT, values that do not convert DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW, unknown DISPIDs DISP_E_MEMBERNOTFOUND. Runs on the
// control's thread like the control itself.
class VxTripsDispatch final : public ControlObject {
 public:
  // Page ids of the control's property pages, in the frame's order.
  static constexpr char kMainPageId[] = "Limtrak.ppgTripsMain";
  static constexpr char kExternalAppPageId[] = "Limtrak.ppgTripsExternalApp";
  static constexpr char kFontPageId[] = "Limtrak.FontPage";

  // Serves `control`, which must outlive this object.
  explicit VxTripsDispatch(VX_Trips* control) : control_(control) { Connect(); }
  // Serves and owns `control`.
  explicit VxTripsDispatch(std::unique_ptr<VX_Trips> control)
      : owned_(std::move(control)), control_(owned_.get()) {
    Connect();
  }

  VX_Trips& control() const { return *control_; }
  // The container's reports of changed persisted properties, by name.
  void SetPropertyChanged(std::function<void(std::string_view)> property_changed);

  // One row per member of _VX_Trips, run on the control.
  using Member = ControlMember<VX_Trips>;
  static std::span<const Member> Members();

  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  [[nodiscard]] HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;
  std::vector<std::string> PropertyPageIds() const override;
  std::string ControlName() const override { return "VX_Trips"; }

 private:
  // Routes the control's notifications to this object's events.
  void Connect();

  std::unique_ptr<VX_Trips> owned_;
  VX_Trips* control_;
  std::function<void(std::string_view)> property_changed_;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_VX_TRIPS_DISPATCH_H_
