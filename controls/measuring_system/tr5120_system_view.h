#ifndef MV_CONTROLS_MEASURING_SYSTEM_TR5120_SYSTEM_VIEW_H_
#define MV_CONTROLS_MEASURING_SYSTEM_TR5120_SYSTEM_VIEW_H_

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/core/control_member.h"
#include "controls/core/control_object.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/system_config.h"

namespace mv {

class Tr5120Ctrl;

// One module a system carries on the bus, as its window lists it.
struct SystemModule {
  ModuleAt at;
  SimModule module;
};

// A whole TR5120Ctrl as the object of its system window ("tr5120.system"):
// the systems on the bus it may be bound to (those no other system of the
// document uses), the one it shows, and the modules each carries. Its
// DriverNumber property reads the shown system; writing it binds the control
// to that system and takes its modules, as a bus scan does. Thread-safe as
// the control is.
class Tr5120SystemView final : public ControlObject {
 public:
  inline static const char kPageId[] = "tr5120.system";

  // `used`: the driver numbers of the document's other systems.
  Tr5120SystemView(std::shared_ptr<Tr5120Ctrl> control, std::vector<int16_t> used);

  using Member = ControlMember<Tr5120SystemView>;
  static std::span<const Member> Members();

  std::string ControlName() const override { return "TR5120Ctrl system"; }
  std::vector<std::string> PropertyPageIds() const override { return {kPageId}; }
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

  // The driver numbers the window offers, ascending: every system on the bus
  // but those in `used`.
  std::vector<int16_t> Choices() const;
  // The system the control is bound to when it is offered, else the first
  // choice (the one OK binds); 0 when there is no choice.
  int16_t Shown() const;
  // The modules system `driver_number` carries now, by place; none for a
  // system that is not on the bus.
  std::vector<SystemModule> ModulesOf(int16_t driver_number) const;
  // Binds the control to `driver_number` and takes its modules. False (and
  // nothing changes) when it is not a choice.
  bool Bind(int16_t driver_number);
  // The interface language the control was given (LanguageID).
  int32_t language_id() const;

 private:
  const std::shared_ptr<Tr5120Ctrl> control_;
  const std::vector<int16_t> used_;
};

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_TR5120_SYSTEM_VIEW_H_
