/*
 * Describes the members and events of the trips control as constant tables. Small parameter
 * tables, many of them shared by members with the same call shape, are tied to a name, a DISPID
 * and a kind in the member table. A property that can be read and written has two entries with the
 * same name and DISPID, so both lookups also need the kind to pick one. The tables have static
 * storage, so the spans and pointers returned stay valid.
 */
#include "interfaces/vx_trips_members.h"

#include "interfaces/param_builders.h"

namespace mv {
namespace {

using namespace params;
using enum ParamType;
using enum VxMemberKind;

// The tables from here to kChannelKnown are named for their shape, not for one member. A change to
// one reaches all members that use it: kGetText serves Name, LogFilename and ExternalApplication.
constexpr ParamInfo kGetText[] = {Ret("pVal", kBstr)};
// Same text as kSetText, but declared by reference: Name and LogFilename are set this way,
// ExternalApplication by value.
constexpr ParamInfo kSetTextRef[] = {Ref("pVal", kBstr)};
constexpr ParamInfo kSetText[] = {In("pVal", kBstr)};
constexpr ParamInfo kGetBool[] = {Ret("pVal", kVariantBool)};
constexpr ParamInfo kSetBool[] = {In("pVal", kVariantBool)};
constexpr ParamInfo kGetShort[] = {Ret("pVal", kShort)};
constexpr ParamInfo kSetShort[] = {In("pVal", kShort)};
constexpr ParamInfo kGetLong[] = {Ret("pVal", kLong)};
constexpr ParamInfo kGetFloat[] = {Ret("pVal", kFloat)};
constexpr ParamInfo kSetFloat[] = {In("pVal", kFloat)};
constexpr ParamInfo kGetVariant[] = {Ret("pVal", kVariant)};
constexpr ParamInfo kSetFontRef[] = {Ref("pVal", kVariant)};
// A property get that takes an argument: the caller passes idx and receives a VARIANT, so one
// shape serves ChannelID, ChannelDescription and ChannelName.
constexpr ParamInfo kByIndex[] = {In("idx", kLong), Ret("pVal", kVariant)};
constexpr ParamInfo kChannel[] = {In("ChannelID", kLong)};
constexpr ParamInfo kChannelKnown[] = {In("ChannelID", kLong), Ret("pVal", kVariantBool)};
// Only sTripName goes by reference; the other seven values are passed by value. There is no
// retval.
constexpr ParamInfo kAddHistoryValue[] = {
    In("ChannelID", kLong),   Ref("sTripName", kBstr), In("dValue", kDouble),
    In("dTripValue", kDouble), In("nTripType", kShort), In("bRaise", kVariantBool),
    In("nTripNo", kShort),    In("msecStamp", kCurrency)};
constexpr ParamInfo kMakeLogLine[] = {In("pos", kLong), Ret("pVal", kVariant)};
// All four numbers are by reference, so a caller must pass variables and may find them changed
// afterwards. PrintStatus and PrintHistory share this shape.
constexpr ParamInfo kPrint[] = {Ref("left", kLong), Ref("top", kLong), Ref("width", kLong),
                                Ref("height", kLong)};
// A caller may stop after the time stamp: DefaultValueOf then supplies Quality as the unsigned
// byte 192.
constexpr ParamInfo kAddValue[] = {In("ChannelID", kLong), In("Value", kDouble),
                                   In("msecTimeStamp", kCurrency),
                                   OptNumber("Quality", kByte, 192)};
// The batch form of kAddValue: its four values become arrays beside the count nValues, with the
// same element types and in the same order. Unlike the single Quality, the Qualities array is not
// optional.
constexpr ParamInfo kAddValues[] = {In("nValues", kLong),
                                    RefArr("ChannelIDs", kLong),
                                    RefArr("Values", kDouble),
                                    RefArr("msecTimeStamps", kCurrency),
                                    RefArr("Qualities", kByte),
                                    OptNumber("bIsSorted", kVariantBool, 0)};
// NumChannels is declared as a VARIANT, while the counts of SortChannels and AddValues are longs,
// so its type has to be looked at before use.
constexpr ParamInfo kSetChannels[] = {In("NumChannels", kVariant), RefArr("ChannelIDs", kLong)};
constexpr ParamInfo kSortChannels[] = {In("Count", kLong), RefArr("ChannelIDs", kLong)};
constexpr ParamInfo kBag[] = {Ref("p", kVariant)};
// Takes no count: the two arrays come back by reference and the long is the result.
// SetExecuteTrips has the count as its first argument instead.
constexpr ParamInfo kGetExecuteTrips[] = {RefArr("ChannelIDs", kLong),
                                          RefArr("TripNumbers", kShort), Ret("pVal", kLong)};
constexpr ParamInfo kSetExecuteTrips[] = {In("TripCount", kLong), RefArr("ChannelIDs", kLong),
                                          RefArr("TripNumbers", kShort)};

// Row order is the virtual table order and must not be sorted by DISPID: the first property rows
// run downwards, from Name at 0x6803000A to ShowAsHistory at 0x68030000. Property numbers begin
// with 0x6803 and method numbers with 0x6003. Members with empty braces take no arguments and
// return no value.
constexpr VxTripsMember kMembers[] = {
    {"Name", kVxName, kGet, kGetText},
    {"Name", kVxName, kSet, kSetTextRef},
    {"Font", kVxFont, kGet, kGetVariant},
    {"Font", kVxFont, kSet, kSetFontRef},
    {"ChannelCount", kVxChannelCount, kGet, kGetLong},
    {"ChannelID", kVxChannelID, kGet, kByIndex},
    {"ChannelDescription", kVxChannelDescription, kGet, kByIndex},
    {"ChannelName", kVxChannelName, kGet, kByIndex},
    {"HideTripless", kVxHideTripless, kGet, kGetBool},
    {"HideTripless", kVxHideTripless, kSet, kSetBool},
    {"PresentedAccuracy", kVxPresentedAccuracy, kGet, kGetShort},
    {"PresentedAccuracy", kVxPresentedAccuracy, kSet, kSetShort},
    {"LogActive", kVxLogActive, kGet, kGetBool},
    {"LogActive", kVxLogActive, kSet, kSetBool},
    {"LogFilename", kVxLogFilename, kGet, kGetText},
    {"LogFilename", kVxLogFilename, kSet, kSetTextRef},
    {"ShowAsHistory", kVxShowAsHistory, kGet, kGetBool},
    {"ShowAsHistory", kVxShowAsHistory, kSet, kSetBool},
    {"AddHistoryValue", kVxAddHistoryValue, kMethod, kAddHistoryValue},
    {"MakeLogLine", kVxMakeLogLine, kMethod, kMakeLogLine},
    {"PrintStatus", kVxPrintStatus, kMethod, kPrint},
    {"PrintHistory", kVxPrintHistory, kMethod, kPrint},
    {"AddValue", kVxAddValue, kMethod, kAddValue},
    {"AddValues", kVxAddValues, kMethod, kAddValues},
    {"UpdateChannel", kVxUpdateChannel, kMethod, kChannel},
    {"SetChannels", kVxSetChannels, kMethod, kSetChannels},
    {"AddChannel", kVxAddChannel, kMethod, kChannel},
    {"SortChannels", kVxSortChannels, kMethod, kSortChannels},
    {"RemoveChannel", kVxRemoveChannel, kMethod, kChannel},
    {"RemoveAllChannels", kVxRemoveAllChannels, kMethod, {}},
    {"IsChannelKnown", kVxIsChannelKnown, kMethod, kChannelKnown},
    {"ShowChannelSelection", kVxShowChannelSelection, kMethod, {}},
    {"ShowProperties", kVxShowProperties, kMethod, {}},
    {"UpdateView", kVxUpdateView, kMethod, {}},
    {"StoreProperties", kVxStoreProperties, kMethod, kBag},
    {"LoadProperties", kVxLoadProperties, kMethod, kBag},
    {"RefreshContents", kVxRefreshContents, kMethod, {}},
    {"ExternalApplication", kVxExternalApplication, kGet, kGetText},
    {"ExternalApplication", kVxExternalApplication, kSet, kSetText},
    {"ExecuteExternalNow", kVxExecuteExternalNow, kMethod, {}},
    {"CanCloseControl", kVxCanCloseControl, kGet, kGetVariant},
    {"ExecuteExternal", kVxExecuteExternal, kGet, kGetBool},
    {"ExecuteExternal", kVxExecuteExternal, kSet, kSetBool},
    {"ExecuteDelay", kVxExecuteDelay, kGet, kGetFloat},
    {"ExecuteDelay", kVxExecuteDelay, kSet, kSetFloat},
    {"GetExecuteTrips", kVxGetExecuteTrips, kMethod, kGetExecuteTrips},
    {"SetExecuteTrips", kVxSetExecuteTrips, kMethod, kSetExecuteTrips},
};

// These numbers are counted apart from the member DISPIDs, and FindVxTripsMember does not search
// this table.
constexpr EventInfo kEvents[] = {
    {"ChangeName", kVxEventChangeName, {}},
    {"ConfigChange", kVxEventConfigChange, {}},
};

}  // namespace

std::span<const VxTripsMember> VxTripsMembers() { return kMembers; }

// Both fields must match: 0x6803000A with kGet finds the Name entry that has a retval, with kSet
// the one that takes a text, and with kMethod nothing. A read-only property such as ChannelCount
// gives null for kSet.
const VxTripsMember* FindVxTripsMember(DispIdNumber dispid, VxMemberKind kind) {
  for (const VxTripsMember& m : kMembers) {
    if (m.dispid == dispid && m.kind == kind) return &m;
  }
  return nullptr;
}

// The name alone would stop at the get, which comes before its set in the table. A null result
// means that the name is unknown or that it has no member of this kind.
const VxTripsMember* FindVxTripsMember(std::string_view name, VxMemberKind kind) {
  for (const VxTripsMember& m : kMembers) {
    if (m.name == name && m.kind == kind) return &m;
  }
  return nullptr;
}

std::span<const EventInfo> VxTripsEvents() { return kEvents; }

}  // namespace mv
