#ifndef MV_SERVER_DISPATCH_TABLE_H_
#define MV_SERVER_DISPATCH_TABLE_H_

#include <span>
#include <string>

#include "interfaces/interface_types.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"
#include "server/call_args.h"

namespace mv {

// One method of a dispatch object of type Object, in one row: its DISPID,
// its body, and for a guarded method the text a fault report gives for the
// call (the method's name with its main arguments). The interface's own
// table (interfaces/) holds its name and parameters.
template <typename Object>
struct DispatchRow {
  using Handler = HRESULT (Object::*)(CallArgs& args, Variant* ret);
  using FaultText = std::string (*)(CallArgs& args, const Object& object);

  DispIdNumber dispid;
  Handler handler;
  FaultText fault_text;  // null: the method runs unguarded
};

// The row of `dispid` in `rows`, or null.
template <typename Object>
const DispatchRow<Object>* FindDispatchRow(std::span<const DispatchRow<Object>> rows,
                                           DispIdNumber dispid) {
  for (const DispatchRow<Object>& row : rows) {
    if (row.dispid == dispid) return &row;
  }
  return nullptr;
}

// Runs one call on `object`: DISP_E_MEMBERNOTFOUND when `rows` have no row
// for `dispid` or the interface no declaration (`method` null); the binding's
// error when `args` do not fit the declaration (CallArgs::Bind); else the
// row's handler's result. An unguarded row's handler runs as it is; a
// guarded one runs as `guard(text, run, &result.error_text)` returns it,
// where `run()` calls the handler and `text()` gives the row's fault text
// (call it only after a fault).
template <typename Object, typename Guard>
InvokeResult InvokeDispatchRow(Object& object, std::span<const DispatchRow<Object>> rows,
                               const MethodInfo* method, DispIdNumber dispid, ArgumentList& args,
                               Guard&& guard) {
  InvokeResult result;
  const DispatchRow<Object>* row = FindDispatchRow(rows, dispid);
  if (method == nullptr || row == nullptr) {
    result.hr = DISP_E_MEMBERNOTFOUND;
    return result;
  }
  CallArgs call;
  result.hr = call.Bind(*method, args);
  if (FAILED(result.hr)) return result;
  Variant* ret = RetvalOf(*method) != nullptr ? &result.value : nullptr;
  auto run = [&]() -> HRESULT { return (object.*(row->handler))(call, ret); };
  if (row->fault_text == nullptr) {
    result.hr = run();
  } else {
    auto text = [&]() -> std::string { return row->fault_text(call, object); };
    result.hr = guard(text, run, &result.error_text);
  }
  return result;
}

}  // namespace mv

#endif  // MV_SERVER_DISPATCH_TABLE_H_
