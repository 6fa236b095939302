/*
 * Describes the one method of _Connector, with its parameters, return value and DISPID, in
 * constant tables handed out as a span over static storage.
 */
#include "interfaces/connector_methods.h"

namespace mv {
namespace {

constexpr ParamInfo kPerformFunctionParams[] = {
    {.name = "FunctionCode", .type = ParamType::kLong},
    {.name = "Parameter", .type = ParamType::kBstr},
    {.name = "Result", .type = ParamType::kLong, .dir = ParamDir::kRetval},
};

constexpr MethodInfo kMethods[] = {
    {.name = "PerformFunction", .dispid = kDispPerformFunction, .params = kPerformFunctionParams},
};

}  // namespace

std::span<const MethodInfo> ConnectorMethods() { return kMethods; }

}  // namespace mv
