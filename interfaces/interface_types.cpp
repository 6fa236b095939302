/*
 * Answers questions about the constant parameter and method tables of the dispatch interfaces:
 * which VARTYPE a declared type travels as, what a left-out argument becomes, and where a retval
 * or a method is found. The functions keep no state, and the lookups return pointers into the
 * caller's tables, which must outlive them.
 */
#include "interfaces/interface_types.h"

#include <string>

namespace mv {

// The switch has no default label, so a compiler that checks enum switches can report a new
// ParamType left out here. VT_EMPTY is reached only by a value outside the enumeration.
VARTYPE VarTypeOf(ParamType type) {
  switch (type) {
    case ParamType::kLong:
    case ParamType::kDataType:
    case ParamType::kRuleType:
    case ParamType::kDataReduction:
    case ParamType::kAlarmType:
      return VT_I4;
    case ParamType::kShort:
      return VT_I2;
    case ParamType::kByte:
      return VT_UI1;
    case ParamType::kDouble:
      return VT_R8;
    case ParamType::kFloat:
      return VT_R4;
    case ParamType::kBstr:
      return VT_BSTR;
    case ParamType::kCurrency:
      return VT_CY;
    case ParamType::kInt64:
      return VT_I8;
    case ParamType::kDate:
      return VT_DATE;
    case ParamType::kVariant:
      return VT_VARIANT;
    case ParamType::kVariantBool:
      return VT_BOOL;
  }
  return VT_EMPTY;
}

std::string_view ParamTypeName(ParamType type) {
  switch (type) {
    case ParamType::kLong: return "long";
    case ParamType::kShort: return "short";
    case ParamType::kByte: return "byte";
    case ParamType::kDouble: return "double";
    case ParamType::kFloat: return "float";
    case ParamType::kBstr: return "BSTR";
    case ParamType::kCurrency: return "CURRENCY";
    case ParamType::kInt64: return "__int64";
    case ParamType::kDate: return "DATE";
    case ParamType::kVariant: return "VARIANT";
    case ParamType::kVariantBool: return "VARIANT_BOOL";
    case ParamType::kDataType: return "EDataTypes";
    case ParamType::kRuleType: return "ERuleType";
    case ParamType::kDataReduction: return "EDataReduction";
    case ParamType::kAlarmType: return "EAlarmTypes";
  }
  return "?";
}

// The stored number is narrowed to the declared type, so a table must give one that fits: 192 for
// a kByte becomes the uint8_t 192, 9999 for a kShort the int16_t 9999.
Variant DefaultValueOf(const ParamInfo& param) {
  if (!param.has_default) return Variant::Missing();
  switch (param.type) {
    case ParamType::kBstr:
      return Variant(std::string(param.default_text));
    case ParamType::kShort:
      return Variant(static_cast<int16_t>(param.default_number));
    case ParamType::kByte:
      return Variant(static_cast<uint8_t>(param.default_number));
    case ParamType::kDouble:
      return Variant(static_cast<double>(param.default_number));
    case ParamType::kCurrency:
      // The number is taken as raw CURRENCY, already scaled by 10000: a default of 10000 means 1.
      return Variant::Currency(param.default_number);
    case ParamType::kInt64:
      return Variant(static_cast<int64_t>(param.default_number));
    // kLong and the enumeration types end here, matching their VT_I4 in VarTypeOf.
    default:
      return Variant(static_cast<int32_t>(param.default_number));
  }
}

// Searches by direction, not position, so it does not depend on the retval being declared last.
const ParamInfo* RetvalOf(const MethodInfo& method) {
  for (const ParamInfo& p : method.params) {
    if (p.dir == ParamDir::kRetval) return &p;
  }
  return nullptr;
}

// A linear scan that returns the first match, so a later entry with the same name would never be
// found.
const MethodInfo* FindMethod(std::span<const MethodInfo> methods, std::string_view name) {
  for (const MethodInfo& m : methods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

const MethodInfo* FindMethod(std::span<const MethodInfo> methods, DispIdNumber dispid) {
  for (const MethodInfo& m : methods) {
    if (m.dispid == dispid) return &m;
  }
  return nullptr;
}

}  // namespace mv
