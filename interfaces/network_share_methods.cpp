/*
 * Describes the Message method and its two by-value inputs in a constant table, handed out as a
 * span that stays valid throughout.
 */
#include "interfaces/network_share_methods.h"

namespace mv {
namespace {

constexpr ParamInfo kMessageParams[] = {
    {.name = "nLength", .type = ParamType::kLong},
    {.name = "byData", .type = ParamType::kBstr},
};

constexpr MethodInfo kMethods[] = {
    {.name = "Message", .dispid = kDispNetworkShareMessage, .params = kMessageParams},
};

}  // namespace

std::span<const MethodInfo> INetworkShareMethods() { return kMethods; }

}  // namespace mv
