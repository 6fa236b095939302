#ifndef MV_SERVER_CALL_ARGS_H_
#define MV_SERVER_CALL_ARGS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "common/server_types.h"
#include "interfaces/interface_types.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/safe_array.h"
#include "platform/variant.h"

namespace mv {

// The arguments of one call of a dispatch method, checked against the
// method's declaration before the method runs. Scalar inputs are coerced to
// their declared types (as a dispatch layer coerces VARIANT arguments);
// left-out optional inputs take their declared defaults or stay "missing";
// arrays and by-reference arguments are left to the method, which checks
// them with ValidateSafeArray and writes its results into the caller's list.
// Time stamps (CURRENCY and __int64) keep their raw 64 bits whichever of the
// two forms the caller sent, since both carry the same FILETIME.
class CallArgs {
 public:
  // Checks `args` against `method`: DISP_E_BADPARAMCOUNT for too many
  // arguments, DISP_E_PARAMNOTFOUND for a required input left out, and the
  // coercion's error (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) for a scalar
  // that does not convert. `args` must outlive the object.
  [[nodiscard]] HRESULT Bind(const MethodInfo& method, ArgumentList& args);

  // Inputs by parameter index, coerced (see above).
  bool Missing(size_t i) const;
  const Variant& Value(size_t i) const;
  int32_t Long(size_t i) const { return Value(i).I4(); }
  int16_t Short(size_t i) const { return Value(i).I2(); }
  uint8_t Byte(size_t i) const { return Value(i).Ui1(); }
  double Double(size_t i) const { return Value(i).R8(); }
  float Float(size_t i) const { return Value(i).R4(); }
  bool Bool(size_t i) const { return Value(i).Bool() != 0; }
  // The raw 64 bits of a time-stamp parameter (0 when missing).
  int64_t Bits(size_t i) const;
  // The text of a BSTR parameter ("" when missing or null).
  std::string Text(size_t i) const;
  // True when the BSTR parameter was given and is neither null nor empty.
  bool HasText(size_t i) const;
  // The array of parameter i as the caller passed it (an empty array of no
  // dimensions when it was no array or was left out).
  const SafeArray& Array(size_t i) const;

  // The method the arguments were bound to.
  const MethodInfo& method() const { return *method_; }

  // The caller's slot of a by-reference parameter, or null when the caller
  // left it out (the "null pointer" of the call).
  Variant* Ref(size_t i);

 private:
  const MethodInfo* method_ = nullptr;
  ArgumentList* args_ = nullptr;
  std::vector<Variant> in_;
};

// The array checks of the interface, in this order: not
// one-dimensional → DISP_E_BADINDEX; element type neither `vt1`, `vt2`,
// VT_EMPTY nor VT_UNKNOWN → DISP_E_TYPEMISMATCH; lower bound not 0 →
// DISP_E_BADINDEX; upper bound below n − 1 → DISP_E_BADINDEX; element size
// not `element_size` → E_INVALIDARG; else S_OK. `value` may be no array.
[[nodiscard]] HRESULT ValidateSafeArray(const Variant& value, int64_t n, uint32_t element_size,
                                        VARTYPE vt1, VARTYPE vt2);

// The same, writing a failure to the diagnostic log under `context`
// ("AddValues Values-array contents").
[[nodiscard]] HRESULT ValidateInput(const Variant& value, int64_t n, uint32_t element_size,
                                    VARTYPE vt1, VARTYPE vt2, const char* context);

// Makes the output array in `slot` fit: when it fails ValidateSafeArray for
// n elements of `vt`, it is replaced by a new zero-based array of n elements
// of `vt`. Returns the array to fill. `slot` must not be null.
SafeArray* FitOutputArray(Variant* slot, int64_t n, VARTYPE vt);

// The interface's conversions of a VARIANT to a float32 and to a double:
// VT_I2 and VT_BOOL as 16-bit integers, VT_I4, VT_R8, VT_UI1, VT_R4 as they
// are, VT_CY as its raw 64-bit integer (not divided by 10000); anything else
// changed to the target type. A value that does not convert gives
// DISP_E_TYPEMISMATCH rather than an undefined number.
[[nodiscard]] HRESULT VariantToFloat(const Variant& value, float* out);
HRESULT VariantToDouble(const Variant& value, double* out);

// Element readers of arrays that passed ValidateSafeArray for n elements;
// each accepts the storage of every type the interface lets through.
std::vector<ChannelID> ReadIds(const SafeArray& array, size_t n);
// The same into the caller's vectors (n elements), reusing their memory.
void ReadIdsInto(const SafeArray& array, size_t n, std::vector<ChannelID>* out);
void ReadTimesInto(const SafeArray& array, size_t n, std::vector<FileTime>* out);
void ReadQualitiesInto(const SafeArray& array, size_t n, std::vector<Quality>* out);
// Doubles converted to float32, into the caller's vector.
void ReadDoublesAsFloatsInto(const SafeArray& array, size_t n, std::vector<float>* out);
std::vector<double> ReadDoubles(const SafeArray& array, size_t n);
std::vector<FileTime> ReadTimes(const SafeArray& array, size_t n);
std::vector<Quality> ReadQualities(const SafeArray& array, size_t n);
std::vector<int16_t> ReadShorts(const SafeArray& array, size_t n);
std::vector<std::string> ReadTexts(const SafeArray& array, size_t n);
std::span<const Variant> VariantElements(const SafeArray& array);

// A value of a channel as a VARIANT typed by the channel's data type
// (`value` already converted by it): VT_R8, VT_R4, VT_CY (its 64 bits the
// whole number), VT_I4, VT_I2, VT_BOOL or VT_UI1.
Variant TypedValue(double value, EDataTypes type);

// VARIANT_BOOL of a flag.
inline VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace mv

#endif  // MV_SERVER_CALL_ARGS_H_
