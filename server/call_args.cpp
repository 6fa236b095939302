/*
 * Binds the arguments of a dispatch call to a method's declared parameters and moves arrays
 * between VARIANT form and plain C++ vectors. Bind must succeed first: it fills in_ with coerced
 * scalars and defaults, which the indexed readers then serve through Value. Arrays and
 * by-reference arguments bypass in_; Array and Ref reach into the caller's own list, so results
 * written there are what the caller sees. A method then checks an input array with
 * ValidateSafeArray or ValidateInput before a Read function copies it, and sizes an output array
 * with FitOutputArray before filling it.
 */
#include "server/call_args.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

// Value returns a reference, so an index out of range needs an object that outlives the call; the
// function-local static provides it.
const Variant& MissingValue() {
  static const Variant missing = Variant::Missing();
  return missing;
}

const SafeArray& NoArray() {
  static const SafeArray none;
  return none;
}

bool IsTimeType(ParamType type) {
  return type == ParamType::kCurrency || type == ParamType::kInt64;
}

// Coerces one scalar to its declared type. Time stamps keep their bits.
HRESULT Coerce(const ParamInfo& param, const Variant& value, Variant* out) {
  // A VARIANT parameter accepts whatever type was sent, so the value is passed on unconverted.
  if (param.type == ParamType::kVariant) {
    *out = value;
    return S_OK;
  }
  if (IsTimeType(param.type)) {
    // CURRENCY and 64-bit integer hold the same time stamp, so the bits are moved across without
    // scaling. A CURRENCY of 1.5, stored as 15000, reaches an __int64 parameter as 15000, not 2.
    // Other types go through the ordinary conversion.
    int64_t bits = 0;
    if (value.vt() == VT_CY) {
      bits = value.CurrencyBits();
    } else if (value.vt() == VT_I8) {
      bits = value.I8();
    } else {
      const HRESULT hr = param.type == ParamType::kCurrency ? value.ToCurrency(&bits)
                                                            : value.ToInt64(&bits);
      if (FAILED(hr)) return hr;
    }
    *out = param.type == ParamType::kCurrency ? Variant::Currency(bits) : Variant(bits);
    return S_OK;
  }
  return value.ChangeType(VarTypeOf(param.type), out);
}

// Asks an empty array of the type for its element size, so the fit check and SafeArray itself
// cannot disagree.
uint32_t ElementSizeOf(VARTYPE vt) { return SafeArray::Vector(vt, 0).ElementSize(); }

template <typename T, typename U>
void CopyAs(const SafeArray& array, size_t n, std::vector<U>* out) {
  // `out` must already hold n elements; those beyond the end of the array keep the value the
  // caller gave them.
  const auto elements = array.Elements<T>();
  for (size_t i = 0; i < n && i < elements.size(); ++i) (*out)[i] = static_cast<U>(elements[i]);
}

// The first n elements of `array` as U into `out` (n elements; zero where
// the array is shorter), each element written once.
template <typename T, typename U>
void ReadAs(const SafeArray& array, size_t n, std::vector<U>* out) {
  out->resize(n);
  const auto elements = array.Elements<T>();
  const size_t copied = std::min(n, elements.size());
  for (size_t i = 0; i < copied; ++i) (*out)[i] = static_cast<U>(elements[i]);
  // A reused vector still holds old values after the resize, so the tail has to be cleared: with n
  // = 5 and three elements in the array, indexes 3 and 4 become zero.
  std::fill(out->begin() + static_cast<std::ptrdiff_t>(copied), out->end(), U{});
}

}  // namespace

HRESULT CallArgs::Bind(const MethodInfo& method, ArgumentList& args) {
  method_ = &method;
  args_ = &args;
  // Return values are not passed as arguments and do not count. The loop below indexes params by
  // argument position, so kRetval parameters must come after all the others.
  size_t count = 0;
  for (const ParamInfo& p : method.params) {
    if (p.dir != ParamDir::kRetval) ++count;
  }
  if (args.size() > count) return DISP_E_BADPARAMCOUNT;
  in_.assign(count, Variant::Missing());
  for (size_t i = 0; i < count; ++i) {
    const ParamInfo& p = method.params[i];
    const bool present = i < args.size() && !args[i].value.IsMissing();
    if (!present) {
      // Only a required pure input is an error when left out. Parameters of other directions stay
      // missing, and the method finds out through a null Ref.
      if (p.dir == ParamDir::kIn && !p.optional) return DISP_E_PARAMNOTFOUND;
      // The default is stored as DefaultValueOf gives it, without passing through Coerce.
      in_[i] = p.dir == ParamDir::kIn ? DefaultValueOf(p) : Variant::Missing();
      continue;
    }
    // The in_ entry of an array stays missing even though the caller sent one, so Missing(i) is
    // true for it; use Array or Ref instead.
    if (p.array) continue;
    const HRESULT hr = Coerce(p, args[i].value, &in_[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool CallArgs::Missing(size_t i) const { return Value(i).IsMissing(); }

const Variant& CallArgs::Value(size_t i) const {
  return i < in_.size() ? in_[i] : MissingValue();
}

// A value of any other type also gives 0, so 0 alone does not show that the argument was left out.
int64_t CallArgs::Bits(size_t i) const {
  const Variant& v = Value(i);
  if (v.vt() == VT_CY) return v.CurrencyBits();
  if (v.vt() == VT_I8) return v.I8();
  return 0;
}

std::string CallArgs::Text(size_t i) const { return Value(i).String().Text(); }

bool CallArgs::HasText(size_t i) const {
  const Variant& v = Value(i);
  return v.vt() == VT_BSTR && !v.String().IsNull() && v.String().Length() > 0;
}

const SafeArray& CallArgs::Array(size_t i) const {
  if (args_ == nullptr || i >= args_->size()) return NoArray();
  return (*args_)[i].value.Array();
}

// Points into the caller's list, not at the coerced copy in in_: reading through it gives the
// value as sent.
Variant* CallArgs::Ref(size_t i) {
  if (args_ == nullptr || i >= args_->size() || (*args_)[i].value.IsMissing()) return nullptr;
  return &(*args_)[i].value;
}

HRESULT ValidateSafeArray(const Variant& value, int64_t n, uint32_t element_size, VARTYPE vt1,
                          VARTYPE vt2) {
  if (!value.IsArray()) return DISP_E_BADINDEX;
  const SafeArray& array = value.Array();
  if (array.Dims() != 1) return DISP_E_BADINDEX;
  const VARTYPE vt = array.ElementType();
  // VT_EMPTY and VT_UNKNOWN pass whatever was asked for, which leaves the element size check below
  // as their only type check.
  if (vt != vt1 && vt != vt2 && vt != VT_EMPTY && vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  int32_t lower = 0;
  if (FAILED(array.GetLBound(1, &lower)) || lower != 0) return DISP_E_BADINDEX;
  int32_t upper = -1;
  // Compared in 64 bits so that n - 1 is not narrowed. For n = 5 the upper bound must be at least
  // 4; for n = 0 an empty array with upper bound -1 passes.
  if (FAILED(array.GetUBound(1, &upper)) || static_cast<int64_t>(upper) < n - 1) {
    return DISP_E_BADINDEX;
  }
  if (array.ElementSize() != element_size) return E_INVALIDARG;
  return S_OK;
}

HRESULT ValidateInput(const Variant& value, int64_t n, uint32_t element_size, VARTYPE vt1,
                      VARTYPE vt2, const char* context) {
  const HRESULT hr = ValidateSafeArray(value, n, element_size, vt1, vt2);
  if (FAILED(hr)) LogComError(context, hr);
  return hr;
}

SafeArray* FitOutputArray(Variant* slot, int64_t n, VARTYPE vt) {
  if (n < 0) n = 0;
  // The validation alone would accept VT_EMPTY or VT_UNKNOWN elements, so the exact type is tested
  // as well. A longer array is kept: ten elements serve for n = 4, and the method must not take
  // the array's length for n.
  const bool fits = SUCCEEDED(ValidateSafeArray(*slot, n, ElementSizeOf(vt), vt, vt)) &&
                    slot->Array().ElementType() == vt;
  if (!fits) *slot = Variant(SafeArray::Vector(vt, static_cast<uint32_t>(n)));
  return slot->MutableArray();
}

HRESULT VariantToFloat(const Variant& value, float* out) {
  switch (value.vt()) {
    // VARIANT_TRUE is -1, so a true VT_BOOL becomes -1.0. Integers beyond 2^24 may be rounded to
    // the nearest float.
    case VT_I2: *out = value.I2(); return S_OK;
    case VT_BOOL: *out = value.Bool(); return S_OK;
    case VT_I4: *out = static_cast<float>(value.I4()); return S_OK;
    case VT_R8: *out = static_cast<float>(value.R8()); return S_OK;
    case VT_CY: *out = static_cast<float>(value.CurrencyBits()); return S_OK;
    case VT_UI1: *out = value.Ui1(); return S_OK;
    case VT_R4: *out = value.R4(); return S_OK;
    default: break;
  }
  float f = 0.0f;
  const HRESULT hr = value.ToFloat(&f);
  // Every conversion error is reported as a type mismatch, overflow included, and `out` is left
  // untouched.
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  *out = f;
  return S_OK;
}

HRESULT VariantToDouble(const Variant& value, double* out) {
  switch (value.vt()) {
    case VT_I2: *out = value.I2(); return S_OK;
    case VT_BOOL: *out = value.Bool(); return S_OK;
    case VT_I4: *out = value.I4(); return S_OK;
    case VT_R8: *out = value.R8(); return S_OK;
    // Whole numbers beyond 2^53 may lose their low digits here.
    case VT_CY: *out = static_cast<double>(value.CurrencyBits()); return S_OK;
    case VT_UI1: *out = value.Ui1(); return S_OK;
    case VT_R4: *out = value.R4(); return S_OK;
    default: break;
  }
  double d = 0.0;
  const HRESULT hr = value.ToDouble(&d);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  *out = d;
  return S_OK;
}

Variant TypedValue(double value, EDataTypes type) {
  switch (type) {
    case dstyReal32: return Variant(static_cast<float>(value));
    case dstyInteger64: {
      // A CURRENCY whose 64 bits are the whole number itself (not × 10000);
      // held at the 64-bit range, which 2^63 as a double already leaves.
      constexpr double kTwo63 = 9223372036854775808.0;
      int64_t whole = 0;
      // The range is tested before the cast, because casting a double outside it is undefined.
      // 1e19 gives the largest int64 and -1e19 the smallest; NaN fails every test and leaves 0.
      if (value >= kTwo63) {
        whole = std::numeric_limits<int64_t>::max();
      } else if (value > -kTwo63) {
        whole = static_cast<int64_t>(value);
      } else if (!std::isnan(value)) {
        whole = std::numeric_limits<int64_t>::min();
      }
      return Variant::Currency(whole);
    }
    case dstyInteger32: return Variant(static_cast<int32_t>(value));
    case dstyInteger16: return Variant(static_cast<int16_t>(value));
    case dstyBoolean: return Variant(value != 0.0);
    case dstyUInteger8: return Variant(static_cast<uint8_t>(value));
    case dstyReal64:
    default: return Variant(value);
  }
}

std::vector<ChannelID> ReadIds(const SafeArray& array, size_t n) {
  std::vector<ChannelID> out;
  ReadIdsInto(array, n, &out);
  return out;
}

void ReadIdsInto(const SafeArray& array, size_t n, std::vector<ChannelID>* out) {
  // The elements are read in the type they are stored in and only then converted to ChannelID.
  if (array.ElementType() == VT_UI4) {
    ReadAs<uint32_t>(array, n, out);
  } else {
    ReadAs<int32_t>(array, n, out);
  }
}

void ReadTimesInto(const SafeArray& array, size_t n, std::vector<FileTime>* out) {
  ReadAs<int64_t>(array, n, out);
}

void ReadQualitiesInto(const SafeArray& array, size_t n, std::vector<Quality>* out) {
  if (array.ElementType() == VT_I1) {
    ReadAs<int8_t>(array, n, out);
  } else {
    ReadAs<uint8_t>(array, n, out);
  }
}

void ReadDoublesAsFloatsInto(const SafeArray& array, size_t n, std::vector<float>* out) {
  ReadAs<double>(array, n, out);
}

std::vector<double> ReadDoubles(const SafeArray& array, size_t n) {
  std::vector<double> out(n, 0.0);
  CopyAs<double>(array, n, &out);
  return out;
}

std::vector<FileTime> ReadTimes(const SafeArray& array, size_t n) {
  std::vector<FileTime> out;
  ReadTimesInto(array, n, &out);
  return out;
}

std::vector<Quality> ReadQualities(const SafeArray& array, size_t n) {
  std::vector<Quality> out;
  ReadQualitiesInto(array, n, &out);
  return out;
}

std::vector<int16_t> ReadShorts(const SafeArray& array, size_t n) {
  std::vector<int16_t> out(n, 0);
  CopyAs<int16_t>(array, n, &out);
  return out;
}

std::vector<std::string> ReadTexts(const SafeArray& array, size_t n) {
  std::vector<std::string> out(n);
  const auto elements = array.Elements<Bstr>();
  for (size_t i = 0; i < n && i < elements.size(); ++i) out[i] = elements[i].Text();
  return out;
}

// The span owns nothing: it is valid only while the array lives and keeps its storage.
std::span<const Variant> VariantElements(const SafeArray& array) {
  return array.Elements<Variant>();
}

}  // namespace mv
