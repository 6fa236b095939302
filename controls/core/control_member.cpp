/*
 * Checks a call's argument count against its row before the member's body runs, and records a
 * mismatch in `args`.
 */
#include "controls/core/control_member.h"

namespace mv {

bool BindArgs(const ArgBinding& binding, std::string_view member, ControlArgs& args) {
  switch (binding.kind) {
    case ArgBinding::Kind::kProperty:
      return args.ExpectBetween(0, 1);
    case ArgBinding::Kind::kWriteOnly:
      // Tested before the count, so a read gets DISP_E_MEMBERNOTFOUND, not DISP_E_BADPARAMCOUNT.
      if (args.IsGet()) {
        return args.Refuse(DISP_E_MEMBERNOTFOUND, std::string(member) + " can only be written");
      }
      return args.Expect(1);
    case ArgBinding::Kind::kCount:
      break;
  }
  return binding.low == binding.high ? args.Expect(binding.low)
                                     : args.ExpectBetween(binding.low, binding.high);
}

}  // namespace mv
