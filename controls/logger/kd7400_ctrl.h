#ifndef MV_CONTROLS_LOGGER_KD7400_CTRL_H_
#define MV_CONTROLS_LOGGER_KD7400_CTRL_H_

#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_args.h"
#include "controls/core/control_member.h"
#include "controls/core/control_object.h"
#include "controls/logger/bus_client.h"
#include "controls/logger/logger_bus.h"

namespace mv {

// The logger control: selects one simulated logger on the bus by
// communication type, number and address, reads and sets its properties,
// runs its commands and raises CardInSlotsChanged, CommStatusChanges,
// NewDatalogInfo and NewDatalogSettings from LoggerBus::Poll. Members and
// DISPIDs are those of kd7400:: in logger_ids.h: the methods are rows of
// Members(), the logger's properties are kept by the bus. Thread-safe (the
// bus is).
class Kd7400Ctrl final : public ControlObject, public BusClient {
 public:
  // Use Create: the bus must know the control.
  explicit Kd7400Ctrl(std::shared_ptr<LoggerBus> bus)
      : BusClient(Kind::kLogger), bus_(std::move(bus)) {}
  static std::shared_ptr<Kd7400Ctrl> Create(std::shared_ptr<LoggerBus> bus);

  std::string ControlName() const override { return "kd7400Ctrl"; }
  std::vector<std::string> PropertyPageIds() const override { return {"kd7400.connection"}; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  [[nodiscard]] HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;

  // One row per method of the control.
  using Member = ControlMember<Kd7400Ctrl>;
  static std::span<const Member> Members();

  // The bus the control's logger is on.
  LoggerBus& bus() const { return *bus_; }

 private:
  // A property of the logger, kept by the bus: read without arguments,
  // written with one. DISP_E_MEMBERNOTFOUND for a DISPID the bus does not
  // know.
  InvokeResult InvokeProperty(DispId dispid, ArgumentList& args);

  void RaiseBusEvent(DispId dispid, const ArgumentList& args) override {
    RaiseEvent(dispid, args);
  }

  const std::shared_ptr<LoggerBus> bus_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_KD7400_CTRL_H_
