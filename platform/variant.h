#ifndef MV_PLATFORM_VARIANT_H_
#define MV_PLATFORM_VARIANT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/bstr.h"
#include "platform/hresult.h"
#include "platform/var_type.h"

namespace mv {

class SafeArray;

// A self-describing value of OLE Automation: one of the scalar kinds below,
// or a SafeArray (vt() is then VT_ARRAY | element type). A value type: a copy
// is deep (arrays included), a move leaves the source empty. Not thread-safe;
// one thread at a time per object.
//
// Kinds: VT_EMPTY, VT_NULL, VT_I1, VT_I2, VT_I4, VT_I8, VT_UI1, VT_UI4, VT_R4,
// VT_R8, VT_BOOL (VARIANT_BOOL: -1 true, 0 false), VT_CY (64-bit integer of
// value × 10000; time stamps travel as a CY holding the raw 64 FILETIME bits,
// so the raw integer is always reachable), VT_DATE (OLE date: days since
// 1899-12-30 as a double), VT_BSTR, VT_ERROR (an SCODE; DISP_E_PARAMNOTFOUND
// marks an optional argument that was left out) and arrays.
class Variant {
 public:
  // VT_EMPTY.
  Variant();
  ~Variant();
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;

  // Scalars typed by their C++ type.
  explicit Variant(int8_t v);
  explicit Variant(int16_t v);
  explicit Variant(int32_t v);
  explicit Variant(int64_t v);
  // VT_I8 too: `long long` is a type of its own beside int64_t here.
  template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<T, int64_t>)
  explicit Variant(T v) : Variant(static_cast<int64_t>(v)) {}
  explicit Variant(uint8_t v);
  explicit Variant(uint32_t v);
  explicit Variant(float v);
  explicit Variant(double v);
  // VT_BOOL holding VARIANT_TRUE or VARIANT_FALSE.
  explicit Variant(bool v);
  explicit Variant(Bstr v);
  explicit Variant(std::string v) : Variant(Bstr(std::move(v))) {}
  explicit Variant(const char* v) : Variant(Bstr(v)) {}
  // VT_ARRAY | the array's element type. A copy of `array`.
  explicit Variant(const SafeArray& array);
  explicit Variant(SafeArray&& array);

  static Variant Null();
  // VT_CY holding `raw` unchanged (value × 10000, or raw FILETIME bits).
  static Variant Currency(int64_t raw);
  // VT_DATE.
  static Variant Date(double ole_date);
  // VT_ERROR holding `scode`.
  static Variant Error(HRESULT scode);
  // The marker of an optional argument that was not passed:
  // VT_ERROR holding DISP_E_PARAMNOTFOUND.
  static Variant Missing();
  // VT_BOOL holding `v` as it stands (any non-zero value reads as true).
  static Variant FromVariantBool(VARIANT_BOOL v);

  VARTYPE vt() const { return vt_; }
  bool IsEmpty() const { return vt_ == VT_EMPTY; }
  bool IsNull() const { return vt_ == VT_NULL; }
  bool IsArray() const { return (vt_ & VT_ARRAY) != 0; }
  bool IsMissing() const { return vt_ == VT_ERROR && int_ == DISP_E_PARAMNOTFOUND; }

  // Raw accessors. Each reads the value only when vt() is its kind, and
  // gives 0 / null / an empty array otherwise (never undefined behaviour).
  int8_t I1() const;
  int16_t I2() const;
  int32_t I4() const;
  int64_t I8() const;
  uint8_t Ui1() const;
  uint32_t Ui4() const;
  float R4() const;
  double R8() const;
  VARIANT_BOOL Bool() const;
  // The raw 64-bit integer of a VT_CY.
  int64_t CurrencyBits() const;
  double Date() const;
  [[nodiscard]] HRESULT Scode() const;
  const Bstr& String() const;
  // The array of a VT_ARRAY value; an empty array of VT_EMPTY otherwise.
  const SafeArray& Array() const;
  // Mutable access to the array; nullptr when this is no array.
  SafeArray* MutableArray();

  // Conversions in the manner of VariantChangeType. S_OK and the result, or
  // DISP_E_TYPEMISMATCH (the kinds do not convert: null, error, arrays, text
  // that is no number) or DISP_E_OVERFLOW (the value lies outside the
  // target's range; NaN counts as outside every integer range). Doubles are
  // rounded to integers half to even, as OLE does; CY converts by value
  // (raw / 10000). Text is read and written with "." as decimal point.
  [[nodiscard]] HRESULT ToDouble(double* out) const;
  HRESULT ToFloat(float* out) const;
  [[nodiscard]] HRESULT ToInt16(int16_t* out) const;
  HRESULT ToInt32(int32_t* out) const;
  [[nodiscard]] HRESULT ToInt64(int64_t* out) const;
  HRESULT ToUInt8(uint8_t* out) const;
  // Non-zero numbers and "True" are true; "False" and zero are false.
  [[nodiscard]] HRESULT ToBool(bool* out) const;
  // Empty gives ""; a null Bstr stays "".
  [[nodiscard]] HRESULT ToString(std::string* out) const;
  // The raw CY integer (value × 10000, rounded half to even).
  [[nodiscard]] HRESULT ToCurrency(int64_t* out) const;
  // A Variant of kind `vt` (a scalar kind above, VT_VARIANT meaning a copy).
  [[nodiscard]] HRESULT ChangeType(VARTYPE vt, Variant* out) const;

  // Same kind and same value; floating values compare bit for bit, arrays
  // element by element with their bounds.
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

  // A text for logs and test failures: "VT_I4 42", "VT_BSTR \"x\"",
  // "VT_ARRAY|VT_R8 [0..1] {1, 2}".
  std::string DebugString() const;

 private:
  VARTYPE vt_ = VT_EMPTY;
  int64_t int_ = 0;  // every integer kind, VT_BOOL, VT_CY and VT_ERROR
  double real_ = 0;  // VT_R4 (exact as double), VT_R8 and VT_DATE
  Bstr text_;
  std::unique_ptr<SafeArray> array_;
};

}  // namespace mv

#endif  // MV_PLATFORM_VARIANT_H_
