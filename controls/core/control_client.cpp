/*
 * Holds one control for a host and turns typed calls into late-bound ones. The typed getters go
 * through Get, and Get, Put and Call all meet in Invoke, which checks that a control exists,
 * splits the answer into HRESULT and value, and keeps the text of a failure. Create has to succeed
 * before any of them can work.
 */
#include "controls/core/control_client.h"

#include <utility>

#include "controls/core/event_source.h"

namespace mv {

HRESULT ControlClient::Create(ControlRegistry& registry, const std::string& prog_id,
                              EventHandler handler) {
  // The old control goes first, so a failed creation leaves the client empty, not with the
  // previous control.
  Release();
  std::shared_ptr<ControlObject> object;
  std::string error;
  const HRESULT hr = registry.Create(prog_id, &object, &error);
  // A success without an object is treated as E_FAIL.
  if (FAILED(hr) || object == nullptr) return Note(FAILED(hr) ? hr : E_FAIL, error);
  if (handler) {
    // Adapts the plain handler to the sink interface. The handler returns nothing, so the control
    // is told S_OK for each event.
    auto sink = std::make_shared<FunctionEventSink>(
        [handler = std::move(handler)](DispId dispid, const ArgumentList& args) {
          handler(dispid, args);
          return S_OK;
        });
    const HRESULT advised = object->Advise(std::move(sink), &cookie_);
    if (FAILED(advised)) return Note(advised, "the control's events cannot be received");
  }
  // Stored only after advising has succeeded. On the failure path above the local pointer drops
  // the control.
  object_ = std::move(object);
  return S_OK;
}

void ControlClient::Release() {
  // A cookie of 0 stands for no handler advised.
  if (object_ != nullptr && cookie_ != 0) {
    // The control is going away with its sinks; a refusal changes nothing.
    (void)object_->Unadvise(cookie_);
  }
  cookie_ = 0;
  object_.reset();
}

HRESULT ControlClient::Note(HRESULT hr, std::string text) {
  error_text_ = std::move(text);
  return hr;
}

HRESULT ControlClient::Invoke(DispId dispid, ArgumentList& args, Variant* result) {
  if (object_ == nullptr) return Note(E_POINTER, "the control has not been created");
  InvokeResult r = object_->Invoke(dispid, args);
  if (FAILED(r.hr)) return Note(r.hr, r.error_text);
  // The caller's variant is written only on success.
  if (result != nullptr) *result = std::move(r.value);
  return S_OK;
}

HRESULT ControlClient::Get(DispId dispid, Variant* value) {
  // The empty list is what makes this call a read. Put passes one argument and so writes.
  ArgumentList args;
  return Invoke(dispid, args, value);
}

HRESULT ControlClient::GetInt16(DispId dispid, int16_t* value) {
  Variant v;
  HRESULT hr = Get(dispid, &v);
  if (SUCCEEDED(hr)) hr = v.ToInt16(value);
  return hr;
}

HRESULT ControlClient::GetInt32(DispId dispid, int32_t* value) {
  Variant v;
  HRESULT hr = Get(dispid, &v);
  if (SUCCEEDED(hr)) hr = v.ToInt32(value);
  return hr;
}

HRESULT ControlClient::GetFloat(DispId dispid, float* value) {
  Variant v;
  HRESULT hr = Get(dispid, &v);
  if (SUCCEEDED(hr)) hr = v.ToFloat(value);
  return hr;
}

HRESULT ControlClient::GetText(DispId dispid, std::string* value) {
  Variant v;
  HRESULT hr = Get(dispid, &v);
  if (SUCCEEDED(hr)) hr = v.ToString(value);
  return hr;
}

HRESULT ControlClient::Put(DispId dispid, Variant value) {
  ArgumentList args{Argument{std::move(value), false}};
  return Invoke(dispid, args, nullptr);
}

HRESULT ControlClient::Call(DispId dispid) {
  ArgumentList args;
  return Invoke(dispid, args, nullptr);
}

HRESULT ControlClient::CallByName(const std::string& name) {
  if (object_ == nullptr) return Note(E_POINTER, "the control has not been created");
  DispId dispid = 0;
  const HRESULT hr = object_->GetIdOfName(name, &dispid);
  if (FAILED(hr)) return Note(hr, "the control has no member " + name);
  return Call(dispid);
}

}  // namespace mv
