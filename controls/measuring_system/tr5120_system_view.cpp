/*
 * Presents a whole control as an object with one property, the driver number of the system it
 * shows. Reads go through Shown(), which picks from Choices(); writes go through Bind(), which
 * hands the excluded numbers on to the control's bus scan. The exclusions are fixed at
 * construction, while the bus is asked anew on each call, so results can differ between calls.
 */
#include "controls/measuring_system/tr5120_system_view.h"

#include <algorithm>

#include "controls/measuring_system/tr5120_ctrl.h"
#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

Tr5120SystemView::Tr5120SystemView(std::shared_ptr<Tr5120Ctrl> control, std::vector<int16_t> used)
    : control_(std::move(control)), used_(std::move(used)) {}

std::span<const Tr5120SystemView::Member> Tr5120SystemView::Members() {
  using V = Tr5120SystemView;
  static const Member kMembers[] = {
      {"DriverNumber", tr5120::kDriverNumber, kProperty,
       [](V& v, ControlArgs& a) {
         // A read can differ from the bound number: with 1 and 2 offered and 3 bound, it gives 1.
         if (a.IsGet()) return InvokeOk(Variant(v.Shown()));
         int16_t number = 0;
         if (!a.Int16(0, &number)) return a.Failure();
         if (!v.Bind(number)) {
           return InvokeFailed(E_INVALIDARG,
                               "No free system with driver number " + std::to_string(number) +
                                   " is on the bus.");
         }
         return InvokeOk();
       }},
  };
  return kMembers;
}

HRESULT Tr5120SystemView::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

InvokeResult Tr5120SystemView::Invoke(DispId dispid, ArgumentList& args) {
  return InvokeMemberOf(Members(), *this, dispid, args);
}

std::vector<int16_t> Tr5120SystemView::Choices() const {
  std::vector<int16_t> choices;
  for (int16_t number : control_->bus()->DriverNumbers()) {
    if (std::find(used_.begin(), used_.end(), number) == used_.end()) choices.push_back(number);
  }
  return choices;
}

int16_t Tr5120SystemView::Shown() const {
  const std::vector<int16_t> choices = Choices();
  const int16_t bound = control_->Config().driver_number;
  if (std::find(choices.begin(), choices.end(), bound) != choices.end()) return bound;
  // 0 stands for "no system", which is why ModulesOf() and Bind() turn it away before asking the
  // control.
  return choices.empty() ? 0 : choices.front();
}

std::vector<SystemModule> Tr5120SystemView::ModulesOf(int16_t driver_number) const {
  std::vector<SystemModule> modules;
  SimRack rack;
  if (driver_number == 0 || !control_->bus()->Inspect(driver_number, &rack)) return modules;
  for (const auto& [at, module] : rack.modules) modules.push_back({at, module});
  return modules;
}

bool Tr5120SystemView::Bind(int16_t driver_number) {
  return driver_number != 0 && control_->ScanBus(used_, driver_number);
}

int32_t Tr5120SystemView::language_id() const {
  ArgumentList none;
  int32_t id = 0;
  InvokeResult r = control_->Invoke(tr5120::kLanguageId, none);
  // A failed call and a value that does not convert to an integer both end as 0.
  return SUCCEEDED(r.hr) && SUCCEEDED(r.value.ToInt32(&id)) ? id : 0;
}

}  // namespace mv
