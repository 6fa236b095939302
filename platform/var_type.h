#ifndef MV_PLATFORM_VAR_TYPE_H_
#define MV_PLATFORM_VAR_TYPE_H_

#include <cstdint>
#include <string>

namespace mv {

// The type tag of a Variant and the element type of a SafeArray. The numbers
// are those of OLE Automation: they are written into property bags and
// configuration files, so they never change.
using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_UI8 = 21;
// Flag: the Variant holds a SafeArray of the type in the low bits.
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0fff;

// VARIANT_BOOL: true is -1 (all bits set), false is 0.
using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// CURRENCY scale: a CURRENCY is a 64-bit integer holding value × 10000.
inline constexpr int64_t kCurrencyScale = 10000;

// "VT_I4", "VT_BSTR", "VT_ARRAY|VT_UI1", …; "VT_0x…" for unknown tags.
std::string VarTypeName(VARTYPE vt);

}  // namespace mv

#endif  // MV_PLATFORM_VAR_TYPE_H_
