#ifndef MV_APP_DEVICES_LOGGER_CONTROL_CALLS_H_
#define MV_APP_DEVICES_LOGGER_CONTROL_CALLS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "controls/core/control_object.h"
#include "platform/hresult.h"

namespace mv {

// Late-bound calls of one outside control by DISPID, as a host makes them:
// a property is read by a call without arguments and written by a call
// with one. Each call returns the control's HRESULT and keeps its error
// text for the caller's message; an absent control fails with E_POINTER.
class ControlCalls {
 public:
  explicit ControlCalls(std::shared_ptr<ControlObject> control = nullptr)
      : control_(std::move(control)) {}

  ControlObject* get() const { return control_.get(); }
  const std::shared_ptr<ControlObject>& shared() const { return control_; }
  explicit operator bool() const { return control_ != nullptr; }

  [[nodiscard]] HRESULT Get(DispId dispid, Variant* out) const;
  [[nodiscard]] HRESULT Put(DispId dispid, Variant value) const;
  // A method; by-reference arguments come back changed in `args`.
  [[nodiscard]] HRESULT Call(DispId dispid, ArgumentList& args, Variant* result = nullptr) const;
  // A method without arguments.
  [[nodiscard]] HRESULT Call(DispId dispid) const;
  // A method taking one text by reference.
  [[nodiscard]] HRESULT CallWithText(DispId dispid, const std::string& text,
                                     Variant* result = nullptr) const;

  // Typed reads; on failure *out is left alone.
  [[nodiscard]] HRESULT Int16(DispId dispid, int16_t* out) const;
  [[nodiscard]] HRESULT Int32(DispId dispid, int32_t* out) const;
  [[nodiscard]] HRESULT Text(DispId dispid, std::string* out) const;
  // Typed reads that give `fallback` when the call fails.
  int16_t Int16Or(DispId dispid, int16_t fallback) const;
  int32_t Int32Or(DispId dispid, int32_t fallback) const;
  std::string TextOr(DispId dispid, const std::string& fallback) const;

  // The error text of the last failed call ("" after a success).
  const std::string& last_error() const { return last_error_; }

 private:
  HRESULT Finish(const InvokeResult& result, Variant* out) const;
  // A property read and converted; on failure *out is left alone.
  template <typename T>
  HRESULT Read(DispId dispid, HRESULT (Variant::*convert)(T*) const, T* out) const;

  std::shared_ptr<ControlObject> control_;
  mutable std::string last_error_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CONTROL_CALLS_H_
