/*
 * Describes the IVChannels interface as constant data: one parameter table for each call shape,
 * and a method table that ties names and DISPIDs to them. Callers take the whole table as a span
 * or look up one entry by name or DISPID through the shared FindMethod. All tables have static
 * storage, so the spans and pointers handed out stay valid and can be read from several threads.
 * Parameter order is the order of the arguments on the wire, so moving a row changes the call.
 */
#include "interfaces/vchannels_methods.h"

#include "interfaces/param_builders.h"

namespace mv {
namespace {

using namespace params;
using enum ParamType;

constexpr ParamInfo kGetSourceMask[] = {Ret("SourceMask", kLong)};
// ChannelID goes by reference, so the method can give an id back. DefaultValueOf turns a left-out
// Description into a single backtick and a left-out PreferredExponent into 9999, which look the
// same as values the caller passed. The two limits have no default: they arrive as missing, and
// the method can tell that they were left out.
constexpr ParamInfo kSetChannel[] = {
    Ref("ChannelID", kLong),      OptText("Name", ""),
    OptText("Description", "`"),  OptText("Units", ""),
    OptNumber("PreferredExponent", kShort, 9999),
    Opt("LowerLimit", kDouble),   Opt("UpperLimit", kDouble)};
constexpr ParamInfo kSetChannelFormula[] = {In("ChannelID", kLong), In("Formula", kBstr),
                                            In("msecInterval", kCurrency), Ret("nResult", kShort)};
// A trip's fields are spread over five arrays beside TripCount, so one index has to mean the same
// trip in all of them.
constexpr ParamInfo kSetChannelTrips[] = {
    In("ChannelID", kLong),         In("TripCount", kShort),        RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),        RefArr("TripLevels", kDouble),     RefArr("TripHysteresis", kDouble),
    RefArr("TripTimeout", kCurrency)};
// The ids come back in the by-reference array and their number as the result, so a caller needs
// both to know which elements count.
constexpr ParamInfo kGetChannelIDs[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong),
                                        Ret("nChannelsReturned", kLong)};
// Takes one argument more than the GetChannelInformation call of DataShareSubscription: Writeable
// follows UpperLimit. An argument list built for one does not fit the other.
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
    In("ChannelID", kLong),        In("TripCount", kShort),        RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),       RefArr("TripLevels", kDouble),     RefArr("TripHysteresis", kDouble),
    RefArr("TripTimeout", kCurrency), Ret("bSuccess", kVariantBool)};
// Differs from kGetChannelTrips only in the element type of TripTimeout, kInt64 instead of
// kCurrency. A change to the other parameters belongs in both tables.
constexpr ParamInfo kGetChannelTripsDN[] = {
    In("ChannelID", kLong),        In("TripCount", kShort),        RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),       RefArr("TripLevels", kDouble),     RefArr("TripHysteresis", kDouble),
    RefArr("TripTimeout", kInt64),    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kChannelOnly[] = {In("ChannelID", kLong)};
constexpr ParamInfo kGetProperties[] = {Ret("PropertyData", kVariant)};
constexpr ParamInfo kSetProperties[] = {In("PropertyData", kVariant)};
// Has no retval, so RetvalOf gives null for this method and the three values come back only
// through the references.
constexpr ParamInfo kGetChannelVTQ[] = {In("ChannelID", kLong), Ref("Value", kDouble),
                                        Ref("msecTimeStamp", kCurrency), Ref("Quality", kByte)};
constexpr ParamInfo kSetDecimalPoint[] = {In("DecimalPointChar", kShort)};
constexpr ParamInfo kSetOutput[] = {In("ChannelID", kLong), In("Value", kDouble),
                                    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kIsRosetteChannel[] = {In("ChannelID", kLong), Ret("bSuccess", kVariantBool)};
// A caller passes eleven arguments; the twelfth row is the retval and comes back as the call's
// result.
constexpr ParamInfo kFindMatchingRosette[] = {
    In("ChannelID", kLong),       RefArr("RosetteOutTypes", kShort), RefArr("RosetteOutNames", kBstr),
    Ref("RosetteType", kShort),   Ref("PoissonSpec", kDouble),    Ref("PoissonRef", kDouble),
    Ref("Kt", kDouble),           Ref("EModulus", kDouble),       Ref("SgaId", kLong),
    Ref("SgbId", kLong),          Ref("SgcId", kLong),            Ret("nChannelsReturned", kLong)};
constexpr ParamInfo kSetListSeparator[] = {In("ListSeparatorChar", kShort)};
constexpr ParamInfo kGetPossibleRosetteInputs[] = {
    In("nChannels", kLong), RefArr("ChannelIDs", kLong), RefArr("ChannelNames", kBstr),
    Ret("nChannelsReturned", kLong)};
// The eight leading scalars have the order and types of those that FindMatchingRosette returns by
// reference. Four neighbouring ones are doubles, so two of them swapped would still match by type.
constexpr ParamInfo kSetRosette[] = {
    In("nType", kShort),   In("PoissonSpec", kDouble), In("PoissonRef", kDouble),
    In("Kt", kDouble),     In("EModulus", kDouble),    In("SGA_ID", kLong),
    In("SGB_ID", kLong),   In("SGC_ID", kLong),        RefArr("OutputNames", kBstr),
    RefArr("OutputDescs", kBstr)};

// Leaves property_get false, so each entry made with it counts as a plain method. The span only
// refers to the parameter table, which must therefore have static storage for the result to be a
// constant.
constexpr MethodInfo M(std::string_view name, DispIdNumber dispid,
                       std::span<const ParamInfo> params) {
  return {.name = name, .dispid = dispid, .params = params};
}

// The position gives the virtual table slot, index plus 7: GetSourceMask at index 0 has slot 7,
// GetChannelTripsDN at index 20 has slot 27. The DISPID cannot be derived this way, as that last
// entry has 1009.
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

// Catches an entry added or dropped without changing the count in the header. It does not notice
// two entries swapped or a wrong DISPID.
static_assert(std::size(kMethods) == kVChannelsMethodCount);

}  // namespace

std::span<const MethodInfo> IVChannelsMethods() { return kMethods; }

const MethodInfo* FindVChannelsMethod(std::string_view name) { return FindMethod(kMethods, name); }

// The numbers have a gap, so 20 finds SetRosette, 21 gives null and 1009 finds GetChannelTripsDN.
const MethodInfo* FindVChannelsMethod(DispIdNumber dispid) { return FindMethod(kMethods, dispid); }

}  // namespace mv
