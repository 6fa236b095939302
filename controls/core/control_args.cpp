/*
 * Turns the arguments of one automation call into C++ values and builds the answer that goes back.
 * A reader first makes sure its argument is present, then lets the Variant convert it, and a miss
 * ends in Refuse, which holds the call's single failure. The failing paths return false, so
 * callers can chain reads and checks and stop at the first miss. Arguments count from 0 in the
 * code and from 1 in the error texts.
 */
#include "controls/core/control_args.h"

#include <utility>

namespace mv {

InvokeResult InvokeOk(Variant value) {
  InvokeResult r;
  r.value = std::move(value);
  return r;
}

InvokeResult InvokeFailed(HRESULT hr, std::string text) {
  InvokeResult r;
  r.hr = hr;
  r.error_text = std::move(text);
  return r;
}

InvokeResult UnknownMember(const std::string& control, DispId dispid) {
  return InvokeFailed(DISP_E_MEMBERNOTFOUND,
                      control + " has no member with DISPID " + std::to_string(dispid));
}

bool ControlArgs::Refuse(HRESULT hr, std::string text) {
  // A failure already held is kept, so the host is told what broke the call first and not what
  // followed from it.
  if (SUCCEEDED(failure_.hr)) {
    failure_.hr = hr;
    failure_.error_text = std::move(text);
  }
  return false;
}

bool ControlArgs::Fail(size_t i, HRESULT hr, const std::string& what) {
  return Refuse(hr, "argument " + std::to_string(i + 1) + ": " + what);
}

bool ControlArgs::Have(size_t i) {
  // The index is tested first, so args_[i] is not touched beyond the list.
  if (i < args_.size() && !args_[i].value.IsMissing()) return true;
  return Fail(i, DISP_E_BADPARAMCOUNT, "missing");
}

bool ControlArgs::Expect(size_t count) {
  if (args_.size() == count) return true;
  return Refuse(DISP_E_BADPARAMCOUNT, "expected " + std::to_string(count) + " arguments, got " +
                                          std::to_string(args_.size()));
}

bool ControlArgs::ExpectBetween(size_t low, size_t high) {
  if (args_.size() >= low && args_.size() <= high) return true;
  return Refuse(DISP_E_BADPARAMCOUNT, "expected " + std::to_string(low) + " to " +
                                          std::to_string(high) + " arguments, got " +
                                          std::to_string(args_.size()));
}

const Variant& ControlArgs::Value(size_t i) const {
  // Static because the method returns a reference, which must outlive the call.
  static const Variant missing = Variant::Missing();
  return i < args_.size() ? args_[i].value : missing;
}

namespace {

const char* ConversionText(HRESULT hr) {
  return hr == DISP_E_OVERFLOW ? "value out of range for its type" : "type mismatch";
}

}  // namespace

// Each use below defines one reader, differing only in the target type and the Variant conversion
// it calls.
#define MV_CONTROL_ARG(Name, Type, Method)                          \
  bool ControlArgs::Name(size_t i, Type* out) {                     \
    if (!Have(i)) return false;                                     \
    const HRESULT hr = args_[i].value.Method(out);                  \
    return SUCCEEDED(hr) ? true : Fail(i, hr, ConversionText(hr));  \
  }

MV_CONTROL_ARG(Int16, int16_t, ToInt16)
MV_CONTROL_ARG(Int32, int32_t, ToInt32)
MV_CONTROL_ARG(Float, float, ToFloat)
MV_CONTROL_ARG(Double, double, ToDouble)
MV_CONTROL_ARG(Bool, bool, ToBool)
MV_CONTROL_ARG(Text, std::string, ToString)

#undef MV_CONTROL_ARG

bool ControlArgs::Time(size_t i, FileTime* out) {
  if (!Have(i)) return false;
  const Variant& v = args_[i].value;
  int64_t raw = 0;
  // A CURRENCY counts in units of 1/10000, so converting it as a number would scale the stamp. Its
  // 64 bits are taken as they are.
  if (v.vt() == VT_CY) {
    raw = v.CurrencyBits();
  } else {
    const HRESULT hr = v.ToInt64(&raw);
    if (FAILED(hr)) return Fail(i, hr, ConversionText(hr));
  }
  if (raw < 0) return Fail(i, E_INVALIDARG, "a time stamp cannot be negative");
  *out = static_cast<FileTime>(raw);
  return true;
}

bool ControlArgs::Refuse(size_t i, HRESULT hr) { return Fail(i, hr, ConversionText(hr)); }

bool ControlArgs::Check(size_t i, bool ok, const std::string& what) {
  return ok ? true : Fail(i, E_INVALIDARG, what);
}

void ControlArgs::Put(size_t i, Variant value) {
  // An index beyond the list is ignored, and the list does not grow.
  if (i < args_.size()) args_[i].value = std::move(value);
}

}  // namespace mv
