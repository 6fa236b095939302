/*
 * Turns a remote PerformFunction call into a call on the user-interface thread: the request is
 * checked first, then the work runs there, and its HRESULT and value come back in one
 * InvokeResult.
 */
#include "app/shell/connector.h"

#include "interfaces/connector_methods.h"

namespace mv {
namespace {

constexpr char kNotSetText[] = "Object variable or With block variable not set";

}  // namespace

ConnectorObject::ConnectorObject(Connector* connector, UiThreadRunner run_on_ui)
    : connector_(connector), run_on_ui_(std::move(run_on_ui)) {}

InvokeResult ConnectorObject::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult result;
  if (dispid != kDispPerformFunction) {
    result.hr = DISP_E_MEMBERNOTFOUND;
    return result;
  }
  if (args.size() != 2) {
    result.hr = DISP_E_BADPARAMCOUNT;
    return result;
  }
  int32_t code = 0;
  std::string parameter;
  if (FAILED(args[0].value.ToInt32(&code)) || FAILED(args[1].value.ToString(&parameter))) {
    result.hr = DISP_E_TYPEMISMATCH;
    return result;
  }
  // Starts as E_POINTER and is overwritten by the work. The lambda writes to these locals by
  // reference, so the runner must not return before the work has finished.
  HRESULT hr = E_POINTER;
  int32_t value = 0;
  const bool ran =
      run_on_ui_ && run_on_ui_([&] { hr = connector_->PerformFunction(code, parameter, &value); });
  if (!ran || hr == E_POINTER) {
    result.hr = kErrObjectNotSet;
    result.error_text = kNotSetText;
    return result;
  }
  result.hr = hr;
  // A failed call carries only its HRESULT; the value stays empty.
  if (SUCCEEDED(hr)) result.value = Variant(value);
  return result;
}

}  // namespace mv
