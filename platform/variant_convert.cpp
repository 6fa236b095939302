// The conversions of Variant (ToDouble … ChangeType), kept apart from the
// value itself because they carry the range and rounding rules.
#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/ascii.h"
#include "platform/civil_date.h"
#include "platform/rounding.h"
#include "platform/safe_array.h"
#include "platform/variant.h"

namespace mv {

namespace {

// The numeric content of a scalar Variant before it is narrowed to a target.
struct Number {
  // `kind` tells which field counts. A currency stays in its scaled integer form, so conversions
  // from CY to integers or text never pass through a double and lose no digits.
  enum Kind { kInteger, kReal, kCurrency } kind = kInteger;
  int64_t integer = 0;  // kInteger: the value; kCurrency: value × 10000
  double real = 0;
};

// OLE's limits of a DATE: 0100-01-01 to 9999-12-31 23:59:59.
constexpr double kMinDate = -657434.0;
// This limit is exclusive: it is the midnight that ends 9999-12-31, so times on that last day
// still fit. kMinDate is inclusive.
constexpr double kMaxDate = 2958466.0;

// Reads decimal text ("-12", "+3.5", "1e3"), independent of the C locale.
HRESULT ParseNumber(std::string_view text, Number* out) {
  // Tries an integer first and a double second, because a double would round integers beyond 2^53:
  // "9007199254740993" keeps its last digit this way.
  std::string_view s = Trim(text, kAsciiWhitespace);
  // std::from_chars accepts a minus sign but no plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Blank text is no number, unlike VT_EMPTY, which ToNumber reads as 0.
  if (s.empty()) return DISP_E_TYPEMISMATCH;
  const char* end = s.data() + s.size();
  int64_t integer = 0;
  auto [ip, iec] = std::from_chars(s.data(), end, integer);
  // The integer counts only if it used up the whole text. "1e3" stops after the 1 and
  // "9223372036854775808" is out of range, so both are read again as doubles.
  if (iec == std::errc() && ip == end) {
    *out = Number{Number::kInteger, integer, 0};
    return S_OK;
  }
  double real = 0;
  auto [rp, rec] = std::from_chars(s.data(), end, real);
  // Left-over text is tested before the range, so "1e999x" is a type mismatch while "1e999" is an
  // overflow.
  if (rp != end) return DISP_E_TYPEMISMATCH;
  if (rec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (rec != std::errc()) return DISP_E_TYPEMISMATCH;
  *out = Number{Number::kReal, 0, real};
  return S_OK;
}

// The first step of all the numeric conversions: it removes the differences between the kinds, and
// range and rounding are left to the callers.
HRESULT ToNumber(const Variant& v, Number* out) {
  switch (v.vt()) {
    case VT_EMPTY: *out = Number{}; return S_OK;
    case VT_I1: *out = Number{Number::kInteger, v.I1(), 0}; return S_OK;
    case VT_I2: *out = Number{Number::kInteger, v.I2(), 0}; return S_OK;
    case VT_I4: *out = Number{Number::kInteger, v.I4(), 0}; return S_OK;
    case VT_I8: *out = Number{Number::kInteger, v.I8(), 0}; return S_OK;
    case VT_UI1: *out = Number{Number::kInteger, v.Ui1(), 0}; return S_OK;
    case VT_UI4: *out = Number{Number::kInteger, v.Ui4(), 0}; return S_OK;
    // True is -1 here, so it converts to -1 as a signed integer and overflows as an unsigned one.
    case VT_BOOL: *out = Number{Number::kInteger, v.Bool(), 0}; return S_OK;
    case VT_CY: *out = Number{Number::kCurrency, v.CurrencyBits(), 0}; return S_OK;
    case VT_R4: *out = Number{Number::kReal, 0, v.R4()}; return S_OK;
    case VT_R8: *out = Number{Number::kReal, 0, v.R8()}; return S_OK;
    case VT_DATE: *out = Number{Number::kReal, 0, v.Date()}; return S_OK;
    case VT_BSTR: return ParseNumber(v.String().Text(), out);
    // VT_NULL, VT_ERROR and arrays end here.
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Value of a CY integer rounded half to even to a whole number.
int64_t CurrencyToInteger(int64_t cy) {
  // Division truncates toward zero and the remainder takes the sign of `cy`, so a correction moves
  // away from zero. 25000 gives 2 with remainder 5000, a tie on an even number, and stays 2;
  // -35000 gives -3 with a tie on an odd number and becomes -4.
  int64_t q = cy / kCurrencyScale;
  const int64_t rem = cy % kCurrencyScale;
  const int64_t sign = cy < 0 ? -1 : 1;
  const int64_t half = kCurrencyScale / 2;
  if (rem * sign > half || (rem * sign == half && (q % 2) != 0)) q += sign;
  return q;
}

// The number as an integer within [lo, hi].
HRESULT ToIntegerInRange(const Number& n, int64_t lo, int64_t hi, int64_t* out) {
  int64_t value = 0;
  switch (n.kind) {
    case Number::kInteger: value = n.integer; break;
    case Number::kCurrency: value = CurrencyToInteger(n.integer); break;
    case Number::kReal: {
      if (std::isnan(n.real)) return DISP_E_OVERFLOW;
      // Rounding comes before the range check, so for a 16-bit target 32767.4 fits as 32767, while
      // 32767.5 becomes 32768 and overflows.
      const double r = RoundHalfEven(n.real);
      // 2^63 is exact as a double; every value below it converts safely.
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      value = static_cast<int64_t>(r);
      break;
    }
  }
  // The integer and currency kinds meet their only range check here. The limits of all the target
  // types in use fit in int64_t, including those of uint32_t.
  if (value < lo || value > hi) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

// Integers beyond 2^53 may be rounded to the nearest double. A raw currency of 12345 gives 1.2345.
double ToReal(const Number& n) {
  switch (n.kind) {
    case Number::kInteger: return static_cast<double>(n.integer);
    case Number::kCurrency: return static_cast<double>(n.integer) / kCurrencyScale;
    case Number::kReal: return n.real;
  }
  return 0;
}

std::string FormatReal(double value, int digits) {
  // Handled apart because printf implementations differ in how they spell these values.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  return buffer;
}

std::string FormatCurrency(int64_t cy) {
  const bool negative = cy < 0;
  // The magnitude as unsigned so that INT64_MIN does not overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cy) : static_cast<uint64_t>(cy);
  // The sign comes from `cy` and not from the quotient, which is 0 for small amounts: -5000 gives
  // "-", "0" and then ".5".
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / kCurrencyScale);
  uint64_t fraction = magnitude % kCurrencyScale;
  if (fraction != 0) {
    char buffer[8];
    // The padding keeps zeros after the point: a fraction of 50 becomes "0050" and is trimmed to
    // "005". The fraction is not zero here, so the trimming stops at a digit.
    std::snprintf(buffer, sizeof buffer, "%04u", static_cast<unsigned>(fraction));
    std::string digits = buffer;
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// "yyyy-mm-dd hh:mm:ss"; the date alone at midnight, the time alone on day 0.
std::string FormatDate(double date) {
  // A value outside the date range is printed as a plain number. The negated test also catches
  // NaN, so the casts to integers below see only bounded values.
  if (!(date >= kMinDate && date < kMaxDate)) return FormatReal(date, 15);
  // Whole seconds from 1899-12-30 00:00, rounded; OLE's negative dates count
  // the time of day forward from the (negative) day.
  double day = std::trunc(date);
  // The absolute value makes the time count forward on negative dates too: -1.25 is day -1 with
  // fraction 0.25, thus 1899-12-29 06:00:00.
  double fraction = std::fabs(date - day);
  int64_t seconds = static_cast<int64_t>(std::llround(fraction * 86400.0));
  // A fraction of 0.999999 is 86399.91 seconds and rounds to 86400, which would otherwise print as
  // hour 24.
  if (seconds >= 86400) {
    // Rounded up to the next midnight: the next calendar day, whichever
    // side of day 0 the date lies (its time of day counts forward).
    seconds -= 86400;
    day += 1;
  }
  // A DATE counts days from 1899-12-30, 25569 days before 1970-01-01.
  const CivilDate civil = CivilFromDays(static_cast<int64_t>(day) - 25569);
  const int64_t y = civil.year;
  const int64_t m = civil.month;
  const int64_t d = civil.day;
  char buffer[48];
  const int hh = static_cast<int>(seconds / 3600);
  const int mm = static_cast<int>(seconds / 60 % 60);
  const int ss = static_cast<int>(seconds % 60);
  // Day 0 at midnight has no time to show and is printed as the date 1899-12-30. A value of -0.25
  // also truncates to day 0 and gives "06:00:00".
  if (day == 0 && seconds != 0) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hh, mm, ss);
  } else if (seconds == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d));
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d), hh, mm, ss);
  }
  return buffer;
}

// The type of `out` sets the range. `out` is assigned only on success, so a caller's earlier value
// survives a failure.
template <typename T>
HRESULT ToInteger(const Variant& v, T* out) {
  if (out == nullptr) return E_POINTER;
  Number n;
  HRESULT hr = ToNumber(v, &n);
  if (FAILED(hr)) return hr;
  int64_t value = 0;
  hr = ToIntegerInRange(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &value);
  if (FAILED(hr)) return hr;
  *out = static_cast<T>(value);
  return S_OK;
}

}  // namespace

HRESULT Variant::ToDouble(double* out) const {
  if (out == nullptr) return E_POINTER;
  Number n;
  const HRESULT hr = ToNumber(*this, &n);
  if (FAILED(hr)) return hr;
  *out = ToReal(n);
  return S_OK;
}

HRESULT Variant::ToFloat(float* out) const {
  if (out == nullptr) return E_POINTER;
  double value = 0;
  const HRESULT hr = ToDouble(&value);
  if (FAILED(hr)) return hr;
  // Only finite values can overflow; infinities and NaN pass through as floats. The check must
  // precede the cast, which is undefined for a finite value outside float's range.
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
  *out = static_cast<float>(value);
  return S_OK;
}

// These differ only in the type of `out`, from which ToInteger takes its limits.
HRESULT Variant::ToInt16(int16_t* out) const { return ToInteger(*this, out); }
HRESULT Variant::ToInt32(int32_t* out) const { return ToInteger(*this, out); }
HRESULT Variant::ToInt64(int64_t* out) const { return ToInteger(*this, out); }
HRESULT Variant::ToUInt8(uint8_t* out) const { return ToInteger(*this, out); }

HRESULT Variant::ToBool(bool* out) const {
  if (out == nullptr) return E_POINTER;
  if (vt_ == VT_BSTR) {
    // The two words are tried first because ParseNumber would refuse them. Other text must be a
    // number: "2" is true and "yes" is a type mismatch.
    const std::string_view s = Trim(text_.Text(), kAsciiWhitespace);
    if (EqualsNoCase(s, "True")) { *out = true; return S_OK; }
    if (EqualsNoCase(s, "False")) { *out = false; return S_OK; }
  }
  // The value is compared with zero before any rounding, so 0.4 and a currency of 0.0001 are both
  // true.
  Number n;
  const HRESULT hr = ToNumber(*this, &n);
  if (FAILED(hr)) return hr;
  *out = n.kind == Number::kReal ? n.real != 0 : n.integer != 0;
  return S_OK;
}

HRESULT Variant::ToString(std::string* out) const {
  if (out == nullptr) return E_POINTER;
  // Works from the kind itself and not through ToNumber, because the kind decides the text: the
  // same stored double prints differently as VT_R4, VT_R8 or VT_DATE.
  switch (vt_) {
    case VT_EMPTY: *out = ""; return S_OK;
    case VT_BSTR: *out = text_.Text(); return S_OK;
    case VT_BOOL: *out = int_ != 0 ? "True" : "False"; return S_OK;
    case VT_R4: *out = FormatReal(real_, 7); return S_OK;
    case VT_R8: *out = FormatReal(real_, 15); return S_OK;
    case VT_CY: *out = FormatCurrency(int_); return S_OK;
    case VT_DATE: *out = FormatDate(real_); return S_OK;
    // All the integer kinds share `int_`, so one case serves them.
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI4:
      *out = std::to_string(int_);
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Variant::ToCurrency(int64_t* out) const {
  if (out == nullptr) return E_POINTER;
  Number n;
  const HRESULT hr = ToNumber(*this, &n);
  if (FAILED(hr)) return hr;
  // Each kind needs its own overflow test, because the scaling happens in integers for one and in
  // doubles for another.
  switch (n.kind) {
    case Number::kCurrency:
      *out = n.integer;
      return S_OK;
    case Number::kInteger:
      // Comparing with the divided limits finds the overflow before the multiplication, where
      // signed overflow would be undefined.
      if (n.integer > INT64_MAX / kCurrencyScale || n.integer < INT64_MIN / kCurrencyScale) {
        return DISP_E_OVERFLOW;
      }
      *out = n.integer * kCurrencyScale;
      return S_OK;
    case Number::kReal: {
      if (std::isnan(n.real)) return DISP_E_OVERFLOW;
      // Scaling comes before rounding, so four decimals are kept: 1.23456 becomes 12345.6 and then
      // 12346.
      const double r = RoundHalfEven(n.real * kCurrencyScale);
      // Infinities fail this range check as well.
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      *out = static_cast<int64_t>(r);
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT Variant::ChangeType(VARTYPE vt, Variant* out) const {
  if (out == nullptr) return E_POINTER;
  // Taken before the switch so that null, error and array values can be copied as their own kind,
  // although nothing else converts to those kinds.
  if (vt == vt_ || vt == VT_VARIANT) {
    *out = *this;
    return S_OK;
  }
  // Every kind converts to empty, arrays included; the value is dropped.
  if (vt == VT_EMPTY) {
    *out = Variant();
    return S_OK;
  }
  HRESULT hr = S_OK;
  // Each case converts into a local variable and assigns `out` only on success, so a failed
  // conversion leaves `out` unchanged.
  switch (vt) {
    case VT_I1: { int8_t v = 0; if (SUCCEEDED(hr = ToInteger(*this, &v))) *out = Variant(v); break; }
    case VT_I2: { int16_t v = 0; if (SUCCEEDED(hr = ToInt16(&v))) *out = Variant(v); break; }
    case VT_I4: { int32_t v = 0; if (SUCCEEDED(hr = ToInt32(&v))) *out = Variant(v); break; }
    case VT_I8: { int64_t v = 0; if (SUCCEEDED(hr = ToInt64(&v))) *out = Variant(v); break; }
    case VT_UI1: { uint8_t v = 0; if (SUCCEEDED(hr = ToUInt8(&v))) *out = Variant(v); break; }
    case VT_UI4: { uint32_t v = 0; if (SUCCEEDED(hr = ToInteger(*this, &v))) *out = Variant(v); break; }
    case VT_R4: { float v = 0; if (SUCCEEDED(hr = ToFloat(&v))) *out = Variant(v); break; }
    case VT_R8: { double v = 0; if (SUCCEEDED(hr = ToDouble(&v))) *out = Variant(v); break; }
    // Any true value becomes VARIANT_TRUE, so the number 5 turns into -1 and is not kept.
    case VT_BOOL: { bool v = false; if (SUCCEEDED(hr = ToBool(&v))) *out = Variant(v); break; }
    case VT_CY: { int64_t v = 0; if (SUCCEEDED(hr = ToCurrency(&v))) *out = Currency(v); break; }
    case VT_BSTR: { std::string v; if (SUCCEEDED(hr = ToString(&v))) *out = Variant(Bstr(v)); break; }
    case VT_DATE: {
      double v = 0;
      hr = ToDouble(&v);
      // The negated test turns NaN into an overflow too.
      if (SUCCEEDED(hr) && !(v >= kMinDate && v < kMaxDate)) hr = DISP_E_OVERFLOW;
      if (SUCCEEDED(hr)) *out = Date(v);
      break;
    }
    default:
      hr = DISP_E_TYPEMISMATCH;
  }
  return hr;
}

}  // namespace mv
