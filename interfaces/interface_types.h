#ifndef MV_INTERFACES_INTERFACE_TYPES_H_
#define MV_INTERFACES_INTERFACE_TYPES_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/var_type.h"
#include "platform/variant.h"

namespace mv {

// The declared type of one parameter of a dispatch interface. The three
// enumerations of the server's type library travel as 32-bit integers.
enum class ParamType : uint8_t {
  kLong,           // 32-bit integer, VT_I4
  kShort,          // 16-bit integer, VT_I2
  kByte,           // unsigned 8-bit integer, VT_UI1
  kDouble,         // VT_R8
  kFloat,          // VT_R4
  kBstr,           // VT_BSTR
  kCurrency,       // VT_CY; time stamps travel as its raw 64 bits
  kInt64,          // __int64, VT_I8
  kDate,           // VT_DATE
  kVariant,        // any value
  kVariantBool,    // VT_BOOL, -1 true
  kDataType,       // EDataTypes as long
  kRuleType,       // ERuleType as long
  kDataReduction,  // EDataReduction as long
  kAlarmType,      // EAlarmTypes as long
};

// How a parameter travels. kIn: the caller's value only. kInOut: passed by
// reference; the callee may replace it and the new value goes back. kRetval:
// the [out, retval] value, which the call returns as its result and which
// callers do not pass.
enum class ParamDir : uint8_t { kIn, kInOut, kRetval };

// One parameter of a method or event, in declaration order.
struct ParamInfo {
  std::string_view name = {};
  ParamType type = ParamType::kLong;
  bool array = false;  // SAFEARRAY(type)
  ParamDir dir = ParamDir::kIn;
  bool optional = false;
  // An optional parameter may name the value it takes when left out: a
  // number for numeric types, a text for BSTRs. Without one, a left-out
  // parameter stays "missing" and the method decides.
  bool has_default = false;
  int64_t default_number = 0;
  std::string_view default_text = {};
};

// The number of a method or event of a dispatch interface.
using DispIdNumber = int32_t;

// One method of a dual interface, in the order of its virtual table.
struct MethodInfo {
  std::string_view name = {};
  DispIdNumber dispid = 0;
  // A property get is called by the property's name (`ChannelCount`), its
  // only parameter being the retval.
  bool property_get = false;
  std::span<const ParamInfo> params = {};
};

// One event of a dispatch (event) interface.
struct EventInfo {
  std::string_view name = {};
  DispIdNumber dispid = 0;
  std::span<const ParamInfo> params = {};
};

// The VARTYPE a scalar of `type` travels as (VT_VARIANT for kVariant).
VARTYPE VarTypeOf(ParamType type);
// The type name as the interface declares it ("long", "BSTR", "EDataTypes").
std::string_view ParamTypeName(ParamType type);
// The value a left-out parameter takes: its default typed by VarTypeOf, or
// Variant::Missing() when it has none.
Variant DefaultValueOf(const ParamInfo& param);
// The retval parameter of a method, or null when it has none.
const ParamInfo* RetvalOf(const MethodInfo& method);
// The method of `methods` with that name (exactly as declared) or dispatch
// id, or null when the interface has none.
const MethodInfo* FindMethod(std::span<const MethodInfo> methods, std::string_view name);
const MethodInfo* FindMethod(std::span<const MethodInfo> methods, DispIdNumber dispid);

}  // namespace mv

#endif  // MV_INTERFACES_INTERFACE_TYPES_H_
