#ifndef MV_CONTROLS_CORE_CONTROL_MEMBER_H_
#define MV_CONTROLS_CORE_CONTROL_MEMBER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "controls/core/control_args.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// How a member of a control takes its arguments: the counts it accepts
// before its body runs. The body then reads and converts each argument with
// ControlArgs.
struct ArgBinding {
  enum class Kind : uint8_t {
    kCount,      // between `low` and `high` arguments
    kProperty,   // none reads the property, one writes it
    kWriteOnly,  // exactly one; a read is refused as an unknown member
  };
  Kind kind = Kind::kCount;
  uint8_t low = 0;
  uint8_t high = 0;
};

// Exactly `count` arguments.
constexpr ArgBinding Args(uint8_t count) { return {ArgBinding::Kind::kCount, count, count}; }
// From `low` to `high` arguments; the trailing ones are optional.
constexpr ArgBinding Args(uint8_t low, uint8_t high) {
  return {ArgBinding::Kind::kCount, low, high};
}
// A property that can be read and written.
inline constexpr ArgBinding kProperty{ArgBinding::Kind::kProperty, 0, 1};
// A property that can only be read.
inline constexpr ArgBinding kReadOnly = Args(0);
// A property that can only be written.
inline constexpr ArgBinding kWriteOnly{ArgBinding::Kind::kWriteOnly, 1, 1};

// One member of a control's automation face, in one row: the name hosts bind
// late by, its DISPID, the argument counts it accepts and its body. The body
// runs on `Object` (the control) with the call's arguments once their count
// fits; it converts them with ControlArgs, returns a.Failure() when one does
// not convert, and may write out arguments with ControlArgs::Put. A control
// keeps its rows in one table, so a member is added in one place.
template <typename Object>
struct ControlMember {
  using Body = InvokeResult (*)(Object& object, ControlArgs& args);

  std::string_view name;
  DispId dispid = 0;
  ArgBinding binding;
  Body body = nullptr;
};

// True when `args` fit `binding`; otherwise records DISP_E_BADPARAMCOUNT in
// `args` (for a read of a write-only member, DISP_E_MEMBERNOTFOUND) with a
// text naming `member`.
[[nodiscard]] bool BindArgs(const ArgBinding& binding, std::string_view member, ControlArgs& args);

// The row of `dispid` in `rows`, or null.
template <typename Object>
const ControlMember<Object>* FindMember(std::span<const ControlMember<Object>> rows,
                                        DispId dispid) {
  for (const ControlMember<Object>& row : rows) {
    if (row.dispid == dispid) return &row;
  }
  return nullptr;
}

// The DISPID of the row named `name` (names compare exactly), as
// ControlObject::GetIdOfName answers it: S_OK, or DISP_E_UNKNOWNNAME.
template <typename Object>
[[nodiscard]] HRESULT MemberIdOfName(std::span<const ControlMember<Object>> rows,
                                     std::string_view name, DispId* dispid) {
  for (const ControlMember<Object>& row : rows) {
    if (row.name == name) {
      *dispid = row.dispid;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

// Runs the call of `row` on `object`: the binding's failure when the
// arguments do not fit it, else the body's answer.
template <typename Object>
InvokeResult InvokeMember(const ControlMember<Object>& row, Object& object, ArgumentList& args) {
  ControlArgs a(args);
  if (!BindArgs(row.binding, row.name, a)) return a.Failure();
  return row.body(object, a);
}

// Runs the call of the row of `dispid` in `rows` on `object`, as a control's
// Invoke answers it: UnknownMember of the control when no row has it.
template <typename Object>
InvokeResult InvokeMemberOf(std::span<const ControlMember<Object>> rows, Object& object,
                            DispId dispid, ArgumentList& args) {
  if (const ControlMember<Object>* row = FindMember(rows, dispid)) {
    return InvokeMember(*row, object, args);
  }
  return UnknownMember(object.ControlName(), dispid);
}

}  // namespace mv

#endif  // MV_CONTROLS_CORE_CONTROL_MEMBER_H_
