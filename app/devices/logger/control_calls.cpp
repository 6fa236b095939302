/*
 * Wraps a control's Invoke in typed reads, writes and method calls. Each request passes through
 * Finish, which records the error text and hands out the value; the typed reads add a conversion
 * on top of Get. With no control the answer is E_POINTER, and the last error text stays as it was.
 */
#include "app/devices/logger/control_calls.h"

namespace mv {

// *out is written on success only, so a caller's preset value survives a failed call.
HRESULT ControlCalls::Finish(const InvokeResult& result, Variant* out) const {
  if (FAILED(result.hr)) {
    last_error_ = result.error_text;
    return result.hr;
  }
  // Cleared on success, so the text describes the latest invoked call and not an older failure.
  last_error_.clear();
  if (out != nullptr) *out = result.value;
  return result.hr;
}

HRESULT ControlCalls::Get(DispId dispid, Variant* out) const {
  if (!control_) return E_POINTER;
  ArgumentList none;
  return Finish(control_->Invoke(dispid, none), out);
}

HRESULT ControlCalls::Put(DispId dispid, Variant value) const {
  if (!control_) return E_POINTER;
  ArgumentList args{Argument{std::move(value), false}};
  return Finish(control_->Invoke(dispid, args), nullptr);
}

HRESULT ControlCalls::Call(DispId dispid, ArgumentList& args, Variant* result) const {
  if (!control_) return E_POINTER;
  return Finish(control_->Invoke(dispid, args), result);
}

HRESULT ControlCalls::Call(DispId dispid) const {
  ArgumentList none;
  return Call(dispid, none);
}

HRESULT ControlCalls::CallWithText(DispId dispid, const std::string& text, Variant* result) const {
  ArgumentList args{Argument{Variant(text), true}};
  return Call(dispid, args, result);
}

// `convert` names the Variant conversion to apply. The body stands in this .cpp, so wrappers for
// further types belong here too.
template <typename T>
HRESULT ControlCalls::Read(DispId dispid, HRESULT (Variant::*convert)(T*) const, T* out) const {
  Variant value;
  HRESULT hr = Get(dispid, &value);
  if (FAILED(hr)) return hr;
  // Converts into a local first, so a failed conversion leaves *out alone.
  T v{};
  hr = (value.*convert)(&v);
  if (SUCCEEDED(hr)) *out = std::move(v);
  return hr;
}

HRESULT ControlCalls::Int16(DispId dispid, int16_t* out) const {
  return Read(dispid, &Variant::ToInt16, out);
}

HRESULT ControlCalls::Int32(DispId dispid, int32_t* out) const {
  return Read(dispid, &Variant::ToInt32, out);
}

HRESULT ControlCalls::Text(DispId dispid, std::string* out) const {
  return Read(dispid, &Variant::ToString, out);
}

// The fallback covers a missing control, a failed call and a value that does not convert; use
// Int16 where these must be told apart.
int16_t ControlCalls::Int16Or(DispId dispid, int16_t fallback) const {
  int16_t v = fallback;
  return SUCCEEDED(Int16(dispid, &v)) ? v : fallback;
}

int32_t ControlCalls::Int32Or(DispId dispid, int32_t fallback) const {
  int32_t v = fallback;
  return SUCCEEDED(Int32(dispid, &v)) ? v : fallback;
}

std::string ControlCalls::TextOr(DispId dispid, const std::string& fallback) const {
  std::string v = fallback;
  return SUCCEEDED(Text(dispid, &v)) ? v : fallback;
}

}  // namespace mv
