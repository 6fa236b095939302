#include "interfaces/vchannels_methods.h"

namespace mv {
namespace {

using enum ParamType;

constexpr ParamInfo In(std::string_view name, ParamType type) {
  return {.name = name, .type = type};
}
constexpr ParamInfo Opt(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .optional = true};
}
constexpr ParamInfo OptNumber(std::string_view name, ParamType type, int64_t value) {
  return {.name = name, .type = type, .optional = true, .has_default = true,
          .default_number = value};
}
constexpr ParamInfo OptText(std::string_view name, std::string_view text) {
  return {.name = name, .type = kBstr, .optional = true, .has_default = true,
          .default_text = text};
}
constexpr ParamInfo Ref(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .dir = ParamDir::kInOut};
}
constexpr ParamInfo Arr(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .array = true, .dir = ParamDir::kInOut};
}
constexpr ParamInfo Ret(std::string_view name, ParamType type) {
  return {.name = name, .type = type, .dir = ParamDir::kRetval};
}

constexpr ParamInfo kGetSourceMask[] = {Ret("SourceMask", kLong)};
constexpr ParamInfo kSetChannel[] = {
    Ref("ChannelID", kLong),      OptText("Name", ""),
    OptText("Description", "`"),  OptText("Units", ""),
    OptNumber("PreferredExponent", kShort, 9999),
    Opt("LowerLimit", kDouble),   Opt("UpperLimit", kDouble)};
constexpr ParamInfo kSetChannelFormula[] = {In("ChannelID", kLong), In("Formula", kBstr),
                                            In("msecInterval", kCurrency), Ret("nResult", kShort)};
constexpr ParamInfo kSetChannelTrips[] = {
    In("ChannelID", kLong),         In("TripCount", kShort),        Arr("TripTypes", kShort),
    Arr("TripNames", kBstr),        Arr("TripLevels", kDouble),     Arr("TripHysteresis", kDouble),
    Arr("TripTimeout", kCurrency)};
constexpr ParamInfo kGetChannelIDs[] = {In("nChannels", kLong), Arr("ChannelIDs", kLong),
                                        Ret("nChannelsReturned", kLong)};
constexpr ParamInfo kGetChannelInformation[] = {
    In("ChannelID", kLong),     Ref("Name", kBstr),           Ref("Description", kBstr),
    Ref("Units", kBstr),        Ref("PreferredExponent", kShort),
    Ref("LowerLimit", kDouble), Ref("UpperLimit", kDouble),   Ref("Writeable", kShort),
    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kGetChannelFormula[] = {In("ChannelID", kLong), Ref("Formula", kBstr),
                                            Ref("msecInterval", kCurrency),
                                            Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kCheckFormula[] = {
    In("Simplify", kVariantBool), In("ChannelName", kBstr), Ref("Formula", kBstr),
    Ref("errCode", kShort),       Ref("errStart", kShort),  Ref("errSize", kShort)};
constexpr ParamInfo kGetChannelTrips[] = {
    In("ChannelID", kLong),        In("TripCount", kShort),        Arr("TripTypes", kShort),
    Arr("TripNames", kBstr),       Arr("TripLevels", kDouble),     Arr("TripHysteresis", kDouble),
    Arr("TripTimeout", kCurrency), Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kGetChannelTripsDN[] = {
    In("ChannelID", kLong),        In("TripCount", kShort),        Arr("TripTypes", kShort),
    Arr("TripNames", kBstr),       Arr("TripLevels", kDouble),     Arr("TripHysteresis", kDouble),
    Arr("TripTimeout", kInt64),    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kChannelOnly[] = {In("ChannelID", kLong)};
constexpr ParamInfo kGetProperties[] = {Ret("PropertyData", kVariant)};
constexpr ParamInfo kSetProperties[] = {In("PropertyData", kVariant)};
constexpr ParamInfo kGetChannelVTQ[] = {In("ChannelID", kLong), Ref("Value", kDouble),
                                        Ref("msecTimeStamp", kCurrency), Ref("Quality", kByte)};
constexpr ParamInfo kSetDecimalPoint[] = {In("DecimalPointChar", kShort)};
constexpr ParamInfo kSetOutput[] = {In("ChannelID", kLong), In("Value", kDouble),
                                    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kIsRosetteChannel[] = {In("ChannelID", kLong), Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kFindMatchingRosette[] = {
    In("ChannelID", kLong),       Arr("RosetteOutTypes", kShort), Arr("RosetteOutNames", kBstr),
    Ref("RosetteType", kShort),   Ref("PoissonSpec", kDouble),    Ref("PoissonRef", kDouble),
    Ref("Kt", kDouble),           Ref("EModulus", kDouble),       Ref("SgaId", kLong),
    Ref("SgbId", kLong),          Ref("SgcId", kLong),            Ret("nChannelsReturned", kLong)};
constexpr ParamInfo kSetListSeparator[] = {In("ListSeparatorChar", kShort)};
constexpr ParamInfo kGetPossibleRosetteInputs[] = {
    In("nChannels", kLong), Arr("ChannelIDs", kLong), Arr("ChannelNames", kBstr),
    Ret("nChannelsReturned", kLong)};
constexpr ParamInfo kSetRosette[] = {
    In("nType", kShort),   In("PoissonSpec", kDouble), In("PoissonRef", kDouble),
    In("Kt", kDouble),     In("EModulus", kDouble),    In("SGA_ID", kLong),
    In("SGB_ID", kLong),   In("SGC_ID", kLong),        Arr("OutputNames", kBstr),
    Arr("OutputDescs", kBstr)};

constexpr MethodInfo M(std::string_view name, DispIdNumber dispid,
                       std::span<const ParamInfo> params) {
  return {.name = name, .dispid = dispid, .params = params};
}

constexpr MethodInfo kMethods[] = {
    M("GetSourceMask", kDispVcGetSourceMask, kGetSourceMask),
    M("SetChannel", kDispVcSetChannel, kSetChannel),
    M("SetChannelFormula", kDispVcSetChannelFormula, kSetChannelFormula),
    M("SetChannelTrips", kDispVcSetChannelTrips, kSetChannelTrips),
    M("GetChannelIDs", kDispVcGetChannelIDs, kGetChannelIDs),
    M("GetChannelInformation", kDispVcGetChannelInformation, kGetChannelInformation),
    M("GetChannelFormula", kDispVcGetChannelFormula, kGetChannelFormula),
    M("CheckFormula", kDispVcCheckFormula, kCheckFormula),
    M("GetChannelTrips", kDispVcGetChannelTrips, kGetChannelTrips),
    M("RemoveChannel", kDispVcRemoveChannel, kChannelOnly),
    M("GetProperties", kDispVcGetProperties, kGetProperties),
    M("SetProperties", kDispVcSetProperties, kSetProperties),
    M("GetChannelVTQ", kDispVcGetChannelVTQ, kGetChannelVTQ),
    M("SetDecimalPoint", kDispVcSetDecimalPoint, kSetDecimalPoint),
    M("SetOutput", kDispVcSetOutput, kSetOutput),
    M("IsRosetteChannel", kDispVcIsRosetteChannel, kIsRosetteChannel),
    M("FindMatchingRosette", kDispVcFindMatchingRosette, kFindMatchingRosette),
    M("SetListSeparator", kDispVcSetListSeparator, kSetListSeparator),
    M("GetPossibleRosetteInputs", kDispVcGetPossibleRosetteInputs, kGetPossibleRosetteInputs),
    M("SetRosette", kDispVcSetRosette, kSetRosette),
    M("GetChannelTripsDN", kDispVcGetChannelTripsDN, kGetChannelTripsDN),
};

static_assert(std::size(kMethods) == kVChannelsMethodCount);

}  // namespace

std::span<const MethodInfo> IVChannelsMethods() { return kMethods; }

const MethodInfo* FindVChannelsMethod(std::string_view name) { return FindMethod(kMethods, name); }

const MethodInfo* FindVChannelsMethod(DispIdNumber dispid) { return FindMethod(kMethods, dispid); }

}  // namespace mv
