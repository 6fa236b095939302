#ifndef MV_INTERFACES_PARAM_BUILDERS_H_
#define MV_INTERFACES_PARAM_BUILDERS_H_

#include <cstdint>
#include <string_view>

#include "interfaces/interface_types.h"

// Short forms for writing the parameter tables of an interface. Only the
// table files use them: `using namespace mv::params;` inside their unnamed
// namespace.
namespace mv::params {

// An [in] parameter.
constexpr ParamInfo In(std::string_view name, ParamType type) {
  return {.name = name, .type = type};
}
// Optional without a default: the method decides what "left out" means.
constexpr ParamInfo Opt(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .optional = true};
}
// Optional with a numeric default.
constexpr ParamInfo OptNumber(std::string_view name, ParamType type, int64_t value) {
  return {.name = name, .type = type, .optional = true, .has_default = true,
          .default_number = value};
}
// An optional string with a default.
constexpr ParamInfo OptText(std::string_view name, std::string_view text) {
  return {.name = name, .type = ParamType::kBstr, .optional = true, .has_default = true,
          .default_text = text};
}
// A scalar passed by reference ([in, out]).
constexpr ParamInfo Ref(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .dir = ParamDir::kInOut};
}
// SAFEARRAY(type)* [in, out].
constexpr ParamInfo RefArr(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .array = true, .dir = ParamDir::kInOut};
}
// An array passed by value.
constexpr ParamInfo ValArr(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .array = true};
}
// The [out, retval] parameter.
constexpr ParamInfo Ret(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .dir = ParamDir::kRetval};
}

}  // namespace mv::params

#endif  // MV_INTERFACES_PARAM_BUILDERS_H_
