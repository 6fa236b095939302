/*
 * Describes the IDataShare interface as compile-time data, so calls can be built and taken apart
 * from a table instead of hand-written code per method. Each constexpr list gives the parameters
 * of one call shape, and a few lists serve two methods. The rows of kMethods join a name, a DISPID
 * and one of those lists, and the functions at the end hand out the table or search it by either
 * key. All of it is constant, so there is no set-up step and no order of calls to keep. A
 * signature change means editing the list here and keeping its row, its DISPID and the method
 * count in step.
 */
#include "interfaces/data_share_methods.h"

#include "interfaces/param_builders.h"

namespace mv {
namespace {

using namespace params;
using enum ParamType;

// Used for each optional Quality below. It is declared as a 64-bit integer but describes a kByte
// parameter, so a new value must stay within 0 to 255.
constexpr int64_t kDefaultQuality = 192;
// Default for PreferredExponent, which is a kShort, so a new value must not exceed 32767. The
// lists that make the exponent mandatory, such as kAddChannelWithFormat, do not use it.
constexpr int64_t kDefaultExponent = 9999;

// SourceIdentifier comes back here as the return value and is the one argument of
// kUnregisterSource. The two types must stay equal, or a caller could not hand the identifier back
// unchanged.
constexpr ParamInfo kRegisterSource[] = {In("UniqueSourceName", kBstr),
                                         Ret("SourceIdentifier", kLong)};
constexpr ParamInfo kUnregisterSource[] = {In("SourceIdentifier", kLong)};
// Only ChannelID is mandatory. Once one parameter is optional, those after it must be optional
// too, so a new mandatory parameter cannot simply be appended. Description has a default of its
// own, a single backtick, which kAddChannelEx repeats. The two limits are optional but name no
// default value.
constexpr ParamInfo kAddChannel[] = {
    In("ChannelID", kLong),        OptText("Name", ""),
    OptText("Description", "`"),   OptText("Units", ""),
    OptNumber("PreferredExponent", kShort, kDefaultExponent),
    Opt("LowerLimit", kDouble),    Opt("UpperLimit", kDouble)};
constexpr ParamInfo kChannelOnly[] = {In("ChannelID", kLong)};
// A call may stop after Value. Quality then has the default 192, while msecTimeStamp has no
// default recorded here, so its absence is for the server to interpret.
constexpr ParamInfo kAddValue[] = {In("ChannelID", kLong), In("Value", kDouble),
                                   Opt("msecTimeStamp", kCurrency),
                                   OptNumber("Quality", kByte, kDefaultQuality)};
// A single count serves all four arrays, as the list has no separate length for each of them. The
// arrays are mandatory, so a caller with one common quality or time uses the narrower variants
// below.
constexpr ParamInfo kAddValues[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                    RefArr("Values", kDouble), RefArr("msecTimeStamps", kCurrency),
                                    RefArr("Qualities", kByte)};
// The channel array of kAddValues shrinks to one ChannelID, passed by value, but keeps its place
// directly after nValues.
constexpr ParamInfo kAddValuesSingleChannel[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("msecTimeStamps", kCurrency), RefArr("Qualities", kByte)};
// msecTimeStamp is mandatory here, unlike in kAddValue, because the mandatory Qualities array
// follows it. In kAddValuesSingleTimeAndQuality only an optional parameter follows, so there it
// can be optional.
constexpr ParamInfo kAddValuesSingleTime[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                              RefArr("Values", kDouble),
                                              In("msecTimeStamp", kCurrency),
                                              RefArr("Qualities", kByte)};
// Quality is a single trailing value instead of an array, which is what allows it to be optional.
// The time stamps are still one per value and must be passed.
constexpr ParamInfo kAddValuesSingleChannelAndQuality[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("msecTimeStamps", kCurrency), OptNumber("Quality", kByte, kDefaultQuality)};
constexpr ParamInfo kAddValuesSingleTimeAndQuality[] = {
    In("nValues", kLong), RefArr("ChannelIDs", kLong), RefArr("Values", kDouble),
    Opt("msecTimeStamp", kCurrency), OptNumber("Quality", kByte, kDefaultQuality)};
// The caller passes ChannelID and supplies variables for the six details, which are filled by
// reference. The return value is left free to report success, as a VARIANT_BOOL, in which true is
// -1 and not 1. Code that tests it should compare with zero.
constexpr ParamInfo kGetChannelInformation[] = {
    In("ChannelID", kLong),        Ref("Name", kBstr),          Ref("Description", kBstr),
    Ref("Units", kBstr),           Ref("PreferredExponent", kShort),
    Ref("LowerLimit", kDouble),    Ref("UpperLimit", kDouble),  Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kChannelCount[] = {Ret("pVal", kLong)};
// Two counts are involved: nChannels goes in by value, and the number of IDs delivered comes back
// as the return value. The caller has to use the second one when reading the array, since the
// first is not updated.
constexpr ParamInfo kGetChannelIDs[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong),
                                        Ret("nChannelsReturned", kLong)};
// nValues is passed by reference here, whereas the Add lists take it by value, because the return
// value is already taken by bSuccess and the count needs another way back.
constexpr ParamInfo kGetChannelHistory[] = {
    In("ChannelID", kLong), Ref("nValues", kLong), RefArr("Values", kDouble),
    RefArr("msecTimeStamps", kCurrency), RefArr("Qualities", kByte), Ret("bSuccess", kVariantBool)};
// The typed form of kAddChannel. DataType is mandatory and sits before Name, so each later
// parameter is one position further on: Name has index 1 in kAddChannel and index 2 here. The
// limits are VARIANTs, since a double could not express a limit for every data type.
constexpr ParamInfo kAddTyChannel[] = {
    In("ChannelID", kLong),        In("DataType", kDataType),
    OptText("Name", ""),           OptText("Description", ""),
    OptText("Units", ""),          OptNumber("PreferredExponent", kShort, kDefaultExponent),
    Opt("LowerLimit", kVariant),   Opt("UpperLimit", kVariant)};
// No data type is passed with the value, because a VARIANT carries its own type tag. Apart from
// the type of Value the list equals kAddValue, and the same holds for the other AddTyValues lists
// and their untyped twins, so a change to one family usually has to be made in both.
constexpr ParamInfo kAddTyValue[] = {In("ChannelID", kLong), In("Value", kVariant),
                                     Opt("msecTimeStamp", kCurrency),
                                     OptNumber("Quality", kByte, kDefaultQuality)};
constexpr ParamInfo kAddTyValues[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                      RefArr("Values", kVariant), RefArr("msecTimeStamps", kCurrency),
                                      RefArr("Qualities", kByte)};
constexpr ParamInfo kAddTyValuesSingleChannel[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kVariant),
    RefArr("msecTimeStamps", kCurrency), RefArr("Qualities", kByte)};
// As in kAddValuesSingleTime, the time stamp must be given because a mandatory array comes after
// it.
constexpr ParamInfo kAddTyValuesSingleTime[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                                RefArr("Values", kVariant),
                                                In("msecTimeStamp", kCurrency),
                                                RefArr("Qualities", kByte)};
constexpr ParamInfo kAddTyValuesSingleChannelAndQuality[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kVariant),
    RefArr("msecTimeStamps", kCurrency), OptNumber("Quality", kByte, kDefaultQuality)};
constexpr ParamInfo kAddTyValuesSingleTimeAndQuality[] = {
    In("nValues", kLong), RefArr("ChannelIDs", kLong), RefArr("Values", kVariant),
    Opt("msecTimeStamp", kCurrency), OptNumber("Quality", kByte, kDefaultQuality)};
// DataType comes straight after ChannelID, as in kAddTyChannel, so the positions are shifted by
// one against kGetChannelInformation. Code that reads arguments by index cannot share its indexes
// between the two.
constexpr ParamInfo kGetTyChannelInformation[] = {
    In("ChannelID", kLong),       Ref("DataType", kDataType),  Ref("Name", kBstr),
    Ref("Description", kBstr),    Ref("Units", kBstr),         Ref("PreferredExponent", kShort),
    Ref("LowerLimit", kVariant),  Ref("UpperLimit", kVariant), Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kGetTyChannelHistory[] = {
    In("ChannelID", kLong), Ref("nValues", kLong), RefArr("Values", kVariant),
    RefArr("msecTimeStamps", kCurrency), RefArr("Qualities", kByte), Ret("bSuccess", kVariantBool)};
// Only the start of the range is mandatory; msecRangeEnd may be left out and has no default value
// recorded here. The values themselves are not among the parameters: the call returns just
// bSuccess, and the events interface has RequestedArchiveValues for delivery.
constexpr ParamInfo kRequestArchiveTimeSpan[] = {
    In("ChannelID", kLong), In("nValues", kLong), In("msecRangeStart", kCurrency),
    Opt("msecRangeEnd", kCurrency), Ret("bSuccess", kVariantBool)};
// This list and kDateToMSecTime mirror each other, with the CURRENCY time and the DATE swapping
// the roles of argument and return value. Neither has a DN twin, so a client working with 64-bit
// integer times has no matching conversion in this interface.
constexpr ParamInfo kMSecTimeToDate[] = {In("msecTimeStamp", kCurrency), Ret("DateTime", kDate)};
constexpr ParamInfo kDateToMSecTime[] = {In("DateTime", kDate), Ret("msecTimeStamp", kCurrency)};
// Five arrays share the one count. TripNumbers holds shorts while ChannelIDs holds longs, so the
// element types must be kept apart when the arrays are built.
constexpr ParamInfo kNewTrips[] = {In("nValues", kLong),          RefArr("ChannelIDs", kLong),
                                   RefArr("TripNumbers", kShort),    RefArr("TripActivation", kVariantBool),
                                   RefArr("msecTimeStamps", kCurrency), RefArr("MeasValues", kVariant)};
// TripCount covers the four trip arrays of one channel. Levels and hysteresis are VARIANTs, so
// they can hold values of typed channels as well as doubles.
constexpr ParamInfo kSetTripInformation[] = {
    In("ChannelID", kLong),      In("TripCount", kShort),     RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),     RefArr("TripLevels", kVariant), RefArr("TripHysteresis", kVariant)};
// Has the layout of kSetTripInformation followed by TripActivation, which can be read but is not
// part of the set call. TripCount is passed by value even here, so the call cannot report a
// different count through it.
constexpr ParamInfo kGetTripInformation[] = {
    In("ChannelID", kLong),          In("TripCount", kShort),     RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),         RefArr("TripLevels", kVariant), RefArr("TripHysteresis", kVariant),
    RefArr("TripActivation", kVariantBool), Ret("bSuccess", kVariantBool)};
// Unlike kGetTripInformation this takes no channel and no count. The arrays are passed by
// reference with nothing to state their size, and NumTrips in the return value is the only count
// the caller gets.
constexpr ParamInfo kGetTripList[] = {
    RefArr("ChannelIDs", kLong),     RefArr("TripNumbers", kShort),     RefArr("TripTypes", kShort),
    RefArr("TripNames", kBstr),      RefArr("TripLevels", kVariant),    RefArr("TripHysteresis", kVariant),
    RefArr("TripActivation", kVariantBool), Ret("NumTrips", kLong)};
// Shared by LogGroupCount and LogRuleCount, so an edit changes both properties. ChannelCount has a
// list of its own because it returns a long.
constexpr ParamInfo kShortCount[] = {Ret("pVal", kShort)};
// Two counts of different width come back by reference, each directly before its array: nChannels
// is a long and nRules a short. A caller must supply variables of exactly these types, since
// references are not widened the way values are.
constexpr ParamInfo kGetLogGroup[] = {
    In("GroupNumber", kShort), Ref("GroupName", kBstr),   Ref("nChannels", kLong),
    RefArr("ChannelIDs", kLong),  Ref("nRules", kShort),     RefArr("RuleNumbers", kShort),
    Ret("bSuccess", kVariantBool)};
// TripCount applies to both TripChannelIDs and TripNumbers, so a trip is named by a channel
// together with a number. The six times that follow are CURRENCY; kGetLogRuleDN repeats the list
// with 64-bit integers.
constexpr ParamInfo kGetLogRule[] = {
    In("RuleNumber", kShort),            Ref("RuleName", kBstr),
    Ref("RuleType", kRuleType),          Ref("TripCount", kShort),
    RefArr("TripChannelIDs", kLong),        RefArr("TripNumbers", kShort),
    Ref("ActivationInterval", kCurrency), Ref("ActivationDuration", kCurrency),
    Ref("ActivationStart", kCurrency),   Ref("ActivationStop", kCurrency),
    Ref("ActMaxDuration", kCurrency),    Ref("ActMinPause", kCurrency),
    Ret("bSuccess", kVariantBool)};
// Takes a short, although kAddLogGroup returns the new group number as a long. A caller that
// removes a group it has added must narrow the number, which works as long as it is at most 32767.
constexpr ParamInfo kGroupNumber[] = {In("GroupNumber", kShort)};
// The rule number is likewise narrower than the long that kAddLogRule returns, while
// kActivateManualLogRule takes it as a long.
constexpr ParamInfo kRuleNumber[] = {In("RuleNumber", kShort)};
constexpr ParamInfo kAddLogGroup[] = {In("GroupName", kBstr),   In("nChannels", kLong),
                                      RefArr("ChannelIDs", kLong), In("nRules", kShort),
                                      RefArr("RuleNumbers", kShort), Ret("nGroupNumber", kLong)};
// Follows the order of kGetLogRule without the leading RuleNumber, because the number is assigned
// by the call and comes back as nRuleNumber. Each index is thus one lower: RuleType is 2 in the
// get list and 1 here. None of the times is optional.
constexpr ParamInfo kAddLogRule[] = {
    In("RuleName", kBstr),               In("RuleType", kRuleType),
    In("TripCount", kShort),             RefArr("TripChannelIDs", kLong),
    RefArr("TripNumbers", kShort),          In("ActivationInterval", kCurrency),
    In("ActivationDuration", kCurrency), In("ActivationStart", kCurrency),
    In("ActivationStop", kCurrency),     In("ActMaxDuration", kCurrency),
    In("ActMinPause", kCurrency),        Ret("nRuleNumber", kLong)};
// The two arrays come without an input count, as in kGetTripList; NumGroups in the return value
// tells how many groups they describe.
constexpr ParamInfo kGetLogGroupActivation[] = {
    RefArr("InUse", kVariantBool), RefArr("Active", kVariantBool), Ret("NumGroups", kLong)};
// Active is filled for the IDs the caller passes, so nChannels governs both arrays. There is no
// return value to report success or a count.
constexpr ParamInfo kGetChannelLogActivation[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong),
                                                  RefArr("Active", kVariantBool)};
constexpr ParamInfo kCleanArchives[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong),
                                        In("msecStartTime", kCurrency),
                                        In("msecEndTime", kCurrency)};
constexpr ParamInfo kRegisterSinkType[] = {In("SinkTypeMask", kLong),
                                           In("MinInterval", kCurrency)};
constexpr ParamInfo kActiveLogChannelsForSource[] = {Ret("ActiveCount", kLong)};
constexpr ParamInfo kSetArchiveDirectory[] = {In("ArchiveDirectory", kBstr),
                                              In("ChannelID", kLong), In("ChannelMask", kLong)};
// RuleCount is returned as a short, although the rule itself is chosen by a long.
constexpr ParamInfo kActivateManualLogRule[] = {In("nLogRule", kLong),
                                                In("Activate", kVariantBool),
                                                Ret("RuleCount", kShort)};
constexpr ParamInfo kSetChannelDescription[] = {In("ChannelID", kLong),
                                                In("Description", kBstr)};
constexpr ParamInfo kGetMostRecentArchiveTimestamp[] = {
    In("ChannelID", kLong), In("ChannelMask", kLong), Ret("TimeStamp", kCurrency)};
constexpr ParamInfo kForceArchiving[] = {In("ChannelID", kLong), In("ChannelMask", kLong),
                                         In("Activate", kVariantBool)};
// nPCs is passed by reference and is the only count for the three arrays. The DN twin changes the
// type and the name of the last array only.
constexpr ParamInfo kGetNetworkStatus[] = {
    Ref("nPCs", kLong), RefArr("PCInfo", kLong), RefArr("PCNames", kBstr),
    RefArr("msecLastConnectChange", kCurrency), Ret("bSuccess", kVariantBool)};
// There is no return value here: the number of channels comes back through nChannels, which is
// therefore a reference and not a plain input as in kSinkChannels.
constexpr ParamInfo kGetManualLogChannelIDs[] = {In("nLogRule", kLong), Ref("nChannels", kLong),
                                                 RefArr("ChannelIDs", kLong)};
// Shared by RegisterSinkChannels and UnregisterSinkChannels, which keeps the two calls
// symmetrical. An edit for one of them needs a separate list.
constexpr ParamInfo kSinkChannels[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong)};
// Differs from kAddChannel only in Name, which is mandatory and passed by reference, so the caller
// must supply a string variable. The remaining parameters keep their defaults, including the
// backtick for Description.
constexpr ParamInfo kAddChannelEx[] = {
    In("ChannelID", kLong),        Ref("Name", kBstr),
    OptText("Description", "`"),   OptText("Units", ""),
    OptNumber("PreferredExponent", kShort, kDefaultExponent),
    Opt("LowerLimit", kDouble),    Opt("UpperLimit", kDouble)};
// Nothing is optional here. Digits and PostcommaDigits are mandatory and come last, which rules
// out defaults for the parameters before them, so a caller must always give the exponent and both
// limits.
constexpr ParamInfo kAddChannelWithFormat[] = {
    In("ChannelID", kLong),   In("Name", kBstr),         In("Description", kBstr),
    In("Units", kBstr),       In("PreferredExponent", kShort), In("LowerLimit", kDouble),
    In("UpperLimit", kDouble), In("Digits", kShort),     In("PostcommaDigits", kShort)};
// The two format fields are inserted before the return value, after the seven parameters of
// kGetChannelInformation. Indexes 0 to 6 therefore agree, while bSuccess moves from 7 to 9.
constexpr ParamInfo kGetChannelInformationWithFormat[] = {
    In("ChannelID", kLong),       Ref("Name", kBstr),          Ref("Description", kBstr),
    Ref("Units", kBstr),          Ref("PreferredExponent", kShort),
    Ref("LowerLimit", kDouble),   Ref("UpperLimit", kDouble),  Ref("Digits", kShort),
    Ref("PostcommaDigits", kShort), Ret("bSuccess", kVariantBool)};
// Repeats the twelve parameters of kGetLogRule and puts the reduction pair between them and
// bSuccess. The lists are separate copies, so a change to the common part must be made here, in
// kGetLogRule and in both DN twins.
constexpr ParamInfo kGetLogRuleWithReduction[] = {
    In("RuleNumber", kShort),            Ref("RuleName", kBstr),
    Ref("RuleType", kRuleType),          Ref("TripCount", kShort),
    RefArr("TripChannelIDs", kLong),        RefArr("TripNumbers", kShort),
    Ref("ActivationInterval", kCurrency), Ref("ActivationDuration", kCurrency),
    Ref("ActivationStart", kCurrency),   Ref("ActivationStop", kCurrency),
    Ref("ActMaxDuration", kCurrency),    Ref("ActMinPause", kCurrency),
    Ref("ReductionType", kDataReduction), Ref("ReductionParameter", kFloat),
    Ret("bSuccess", kVariantBool)};
// The eleven inputs of kAddLogRule come first, then the two reduction inputs. ReductionParameter
// is a 4-byte float, unlike the doubles used for channel values.
constexpr ParamInfo kAddLogRuleWithReduction[] = {
    In("RuleName", kBstr),               In("RuleType", kRuleType),
    In("TripCount", kShort),             RefArr("TripChannelIDs", kLong),
    RefArr("TripNumbers", kShort),          In("ActivationInterval", kCurrency),
    In("ActivationDuration", kCurrency), In("ActivationStart", kCurrency),
    In("ActivationStop", kCurrency),     In("ActMaxDuration", kCurrency),
    In("ActMinPause", kCurrency),        In("ReductionType", kDataReduction),
    In("ReductionParameter", kFloat),    Ret("nRuleNumber", kLong)};
// The same inputs as kAddValuesSingleChannel, with a bSuccess return value that the Add call does
// not have.
constexpr ParamInfo kInjectValues[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("msecTimeStamps", kCurrency), RefArr("Qualities", kByte), Ret("bSuccess", kVariantBool)};
// Start of the lists with 64-bit integer times. CURRENCY is also stored in 8 bytes, but it is an
// integer scaled by 10,000, so a stored 15000 reads as 1.5, while kInt64 is taken as it stands.
// The two types are therefore not interchangeable, even though the rest of the list matches
// kAddValue. The parameter is also renamed, from msecTimeStamp to TimeStamp, which matters to
// callers that pass arguments by name.
constexpr ParamInfo kAddValueDN[] = {In("ChannelID", kLong), In("Value", kDouble),
                                     Opt("TimeStamp", kInt64),
                                     OptNumber("Quality", kByte, kDefaultQuality)};
constexpr ParamInfo kAddValuesDN[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                      RefArr("Values", kDouble), RefArr("TimeStamps", kInt64),
                                      RefArr("Qualities", kByte)};
constexpr ParamInfo kAddValuesSingleChannelDN[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("TimeStamps", kInt64), RefArr("Qualities", kByte)};
constexpr ParamInfo kAddValuesSingleTimeDN[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                                RefArr("Values", kDouble), In("TimeStamp", kInt64),
                                                RefArr("Qualities", kByte)};
constexpr ParamInfo kAddValuesSingleChannelAndQualityDN[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("TimeStamps", kInt64), OptNumber("Quality", kByte, kDefaultQuality)};
// Keeps the time stamp optional as its CURRENCY twin does, while kAddValuesSingleTimeDN requires
// it because an array follows.
constexpr ParamInfo kAddValuesSingleTimeAndQualityDN[] = {
    In("nValues", kLong), RefArr("ChannelIDs", kLong), RefArr("Values", kDouble),
    Opt("TimeStamp", kInt64), OptNumber("Quality", kByte, kDefaultQuality)};
constexpr ParamInfo kGetChannelHistoryDN[] = {
    In("ChannelID", kLong), Ref("nValues", kLong), RefArr("Values", kDouble),
    RefArr("TimeStamps", kInt64), RefArr("Qualities", kByte), Ret("bSuccess", kVariantBool)};
// Only the two ends of the range change type; ChannelID and nValues remain longs.
constexpr ParamInfo kRequestArchiveTimeSpanDN[] = {
    In("ChannelID", kLong), In("nValues", kLong), In("RangeStart", kInt64),
    Opt("RangeEnd", kInt64), Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kNewTripsDN[] = {In("nValues", kLong),          RefArr("ChannelIDs", kLong),
                                     RefArr("TripNumbers", kShort),    RefArr("TripActivation", kVariantBool),
                                     RefArr("TimeStamps", kInt64),     RefArr("MeasValues", kVariant)};
// Besides the points in time, the interval, duration and pause fields are 64-bit integers as well,
// so no CURRENCY is left in the list. The parameter names are those of kGetLogRule, which leaves
// the type as the only way to tell the two apart.
constexpr ParamInfo kGetLogRuleDN[] = {
    In("RuleNumber", kShort),         Ref("RuleName", kBstr),
    Ref("RuleType", kRuleType),       Ref("TripCount", kShort),
    RefArr("TripChannelIDs", kLong),     RefArr("TripNumbers", kShort),
    Ref("ActivationInterval", kInt64), Ref("ActivationDuration", kInt64),
    Ref("ActivationStart", kInt64),   Ref("ActivationStop", kInt64),
    Ref("ActMaxDuration", kInt64),    Ref("ActMinPause", kInt64),
    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kAddLogRuleDN[] = {
    In("RuleName", kBstr),            In("RuleType", kRuleType),
    In("TripCount", kShort),          RefArr("TripChannelIDs", kLong),
    RefArr("TripNumbers", kShort),       In("ActivationInterval", kInt64),
    In("ActivationDuration", kInt64), In("ActivationStart", kInt64),
    In("ActivationStop", kInt64),     In("ActMaxDuration", kInt64),
    In("ActMinPause", kInt64),        Ret("nRuleNumber", kLong)};
constexpr ParamInfo kCleanArchivesDN[] = {In("nChannels", kLong), RefArr("ChannelIDs", kLong),
                                          In("StartTime", kInt64), In("EndTime", kInt64)};
constexpr ParamInfo kRegisterSinkTypeDN[] = {In("SinkTypeMask", kLong), In("MinInterval", kInt64)};
constexpr ParamInfo kGetMostRecentArchiveTimestampDN[] = {
    In("ChannelID", kLong), In("ChannelMask", kLong), Ret("TimeStamp", kInt64)};
constexpr ParamInfo kGetNetworkStatusDN[] = {
    Ref("nPCs", kLong), RefArr("PCInfo", kLong), RefArr("PCNames", kBstr),
    RefArr("LastConnectChange", kInt64), Ret("bSuccess", kVariantBool)};
// The flag is the negative sense: true switches archiving off. kIsArchivingDisabled returns it
// with the same name and sense, so the result can be passed back to restore the earlier state.
constexpr ParamInfo kDisableArchiving[] = {In("Disable", kVariantBool)};
constexpr ParamInfo kIsArchivingDisabled[] = {Ret("Disable", kVariantBool)};
// Must follow kGetLogRuleWithReduction parameter by parameter, with the six CURRENCY references
// replaced by kInt64. The reduction fields are the same in both.
constexpr ParamInfo kGetLogRuleWithReductionDN[] = {
    In("RuleNumber", kShort),            Ref("RuleName", kBstr),
    Ref("RuleType", kRuleType),          Ref("TripCount", kShort),
    RefArr("TripChannelIDs", kLong),        RefArr("TripNumbers", kShort),
    Ref("ActivationInterval", kInt64),   Ref("ActivationDuration", kInt64),
    Ref("ActivationStart", kInt64),      Ref("ActivationStop", kInt64),
    Ref("ActMaxDuration", kInt64),       Ref("ActMinPause", kInt64),
    Ref("ReductionType", kDataReduction), Ref("ReductionParameter", kFloat),
    Ret("bSuccess", kVariantBool)};
constexpr ParamInfo kAddLogRuleWithReductionDN[] = {
    In("RuleName", kBstr),            In("RuleType", kRuleType),
    In("TripCount", kShort),          RefArr("TripChannelIDs", kLong),
    RefArr("TripNumbers", kShort),       In("ActivationInterval", kInt64),
    In("ActivationDuration", kInt64), In("ActivationStart", kInt64),
    In("ActivationStop", kInt64),     In("ActMaxDuration", kInt64),
    In("ActMinPause", kInt64),        In("ReductionType", kDataReduction),
    In("ReductionParameter", kFloat), Ret("nRuleNumber", kLong)};
// The time array is named msecTimeStamps as in kInjectValues, whereas kAddValuesDN uses
// TimeStamps. Go by the type, not by the name, to tell which kind of time a list carries.
constexpr ParamInfo kInjectValuesDN[] = {
    In("nValues", kLong), In("ChannelID", kLong), RefArr("Values", kDouble),
    RefArr("msecTimeStamps", kInt64), RefArr("Qualities", kByte), Ret("bSuccess", kVariantBool)};

// Builds the row of an ordinary method. property_get is left out and so keeps the default of
// MethodInfo. Only a view of the parameters is stored, so the list must outlive the row; the
// namespace-level arrays above do, a temporary would not. An empty {} stands for a method without
// parameters.
constexpr MethodInfo M(std::string_view name, DispIdNumber dispid,
                       std::span<const ParamInfo> params) {
  return {.name = name, .dispid = dispid, .params = params};
}
// Builds the row of a property read, which Automation clients invoke as a property and not as a
// method call. Used for ChannelCount, LogGroupCount and LogRuleCount; other calls that merely
// return a value, such as IsArchivingDisabled, are rows made with M.
constexpr MethodInfo Get(std::string_view name, DispIdNumber dispid,
                         std::span<const ParamInfo> params) {
  return {.name = name, .dispid = dispid, .property_get = true, .params = params};
}

// The position of a row is significant, because the table follows the virtual table: reordering
// rows changes the slots they describe even if the DISPIDs stay right. A DN number should be taken
// from its constant and not computed, as the last ones do not lie 1000 above their twins:
// GetLogRuleWithReduction is 61 and its DN form 1057, InjectValues is 63 and its DN form 1060.
constexpr MethodInfo kMethods[] = {
    M("RegisterSource", kDispRegisterSource, kRegisterSource),
    M("RegisterSink", kDispRegisterSink, {}),
    M("UnregisterSource", kDispUnregisterSource, kUnregisterSource),
    M("UnregisterSink", kDispUnregisterSink, {}),
    M("AddChannel", kDispAddChannel, kAddChannel),
    M("RemoveChannel", kDispRemoveChannel, kChannelOnly),
    M("AddValue", kDispAddValue, kAddValue),
    M("AddValues", kDispAddValues, kAddValues),
    M("AddValuesSingleChannel", kDispAddValuesSingleChannel, kAddValuesSingleChannel),
    M("AddValuesSingleTime", kDispAddValuesSingleTime, kAddValuesSingleTime),
    M("AddValuesSingleChannelAndQuality", kDispAddValuesSingleChannelAndQuality,
      kAddValuesSingleChannelAndQuality),
    M("AddValuesSingleTimeAndQuality", kDispAddValuesSingleTimeAndQuality,
      kAddValuesSingleTimeAndQuality),
    M("GetChannelInformation", kDispGetChannelInformation, kGetChannelInformation),
    Get("ChannelCount", kDispChannelCount, kChannelCount),
    M("GetChannelIDs", kDispGetChannelIDs, kGetChannelIDs),
    M("GetChannelHistory", kDispGetChannelHistory, kGetChannelHistory),
    M("AddTyChannel", kDispAddTyChannel, kAddTyChannel),
    M("AddTyValue", kDispAddTyValue, kAddTyValue),
    M("AddTyValues", kDispAddTyValues, kAddTyValues),
    M("AddTyValuesSingleChannel", kDispAddTyValuesSingleChannel, kAddTyValuesSingleChannel),
    M("AddTyValuesSingleTime", kDispAddTyValuesSingleTime, kAddTyValuesSingleTime),
    M("AddTyValuesSingleChannelAndQuality", kDispAddTyValuesSingleChannelAndQuality,
      kAddTyValuesSingleChannelAndQuality),
    M("AddTyValuesSingleTimeAndQuality", kDispAddTyValuesSingleTimeAndQuality,
      kAddTyValuesSingleTimeAndQuality),
    M("GetTyChannelInformation", kDispGetTyChannelInformation, kGetTyChannelInformation),
    M("GetTyChannelHistory", kDispGetTyChannelHistory, kGetTyChannelHistory),
    M("RequestArchiveTimeSpan", kDispRequestArchiveTimeSpan, kRequestArchiveTimeSpan),
    M("MSecTimeToDate", kDispMSecTimeToDate, kMSecTimeToDate),
    M("DateToMSecTime", kDispDateToMSecTime, kDateToMSecTime),
    M("NewTrips", kDispNewTrips, kNewTrips),
    M("SetTripInformation", kDispSetTripInformation, kSetTripInformation),
    M("GetTripInformation", kDispGetTripInformation, kGetTripInformation),
    M("GetTripList", kDispGetTripList, kGetTripList),
    Get("LogGroupCount", kDispLogGroupCount, kShortCount),
    Get("LogRuleCount", kDispLogRuleCount, kShortCount),
    M("GetLogGroup", kDispGetLogGroup, kGetLogGroup),
    M("GetLogRule", kDispGetLogRule, kGetLogRule),
    M("RemoveLogGroup", kDispRemoveLogGroup, kGroupNumber),
    M("RemoveLogRule", kDispRemoveLogRule, kRuleNumber),
    M("RemoveAllLogGroupsAndRules", kDispRemoveAllLogGroupsAndRules, {}),
    M("AddLogGroup", kDispAddLogGroup, kAddLogGroup),
    M("AddLogRule", kDispAddLogRule, kAddLogRule),
    M("GetLogGroupActivation", kDispGetLogGroupActivation, kGetLogGroupActivation),
    M("GetChannelLogActivation", kDispGetChannelLogActivation, kGetChannelLogActivation),
    M("CleanArchives", kDispCleanArchives, kCleanArchives),
    M("RegisterSinkType", kDispRegisterSinkType, kRegisterSinkType),
    M("ActiveLogChannelsForSource", kDispActiveLogChannelsForSource,
      kActiveLogChannelsForSource),
    M("SetArchiveDirectory", kDispSetArchiveDirectory, kSetArchiveDirectory),
    M("ActivateManualLogRule", kDispActivateManualLogRule, kActivateManualLogRule),
    M("SetChannelDescription", kDispSetChannelDescription, kSetChannelDescription),
    M("GetMostRecentArchiveTimestamp", kDispGetMostRecentArchiveTimestamp,
      kGetMostRecentArchiveTimestamp),
    M("ForceArchiving", kDispForceArchiving, kForceArchiving),
    M("GetNetworkStatus", kDispGetNetworkStatus, kGetNetworkStatus),
    M("GetManualLogChannelIDs", kDispGetManualLogChannelIDs, kGetManualLogChannelIDs),
    M("RegisterSinkChannels", kDispRegisterSinkChannels, kSinkChannels),
    M("UnregisterSinkChannels", kDispUnregisterSinkChannels, kSinkChannels),
    M("AddChannelEx", kDispAddChannelEx, kAddChannelEx),
    M("AddChannelWithFormat", kDispAddChannelWithFormat, kAddChannelWithFormat),
    M("GetChannelInformationWithFormat", kDispGetChannelInformationWithFormat,
      kGetChannelInformationWithFormat),
    M("GetLogRuleWithReduction", kDispGetLogRuleWithReduction, kGetLogRuleWithReduction),
    M("AddLogRuleWithReduction", kDispAddLogRuleWithReduction, kAddLogRuleWithReduction),
    M("InjectValues", kDispInjectValues, kInjectValues),
    M("AddValueDN", kDispAddValueDN, kAddValueDN),
    M("AddValuesDN", kDispAddValuesDN, kAddValuesDN),
    M("AddValuesSingleChannelDN", kDispAddValuesSingleChannelDN, kAddValuesSingleChannelDN),
    M("AddValuesSingleTimeDN", kDispAddValuesSingleTimeDN, kAddValuesSingleTimeDN),
    M("AddValuesSingleChannelAndQualityDN", kDispAddValuesSingleChannelAndQualityDN,
      kAddValuesSingleChannelAndQualityDN),
    M("AddValuesSingleTimeAndQualityDN", kDispAddValuesSingleTimeAndQualityDN,
      kAddValuesSingleTimeAndQualityDN),
    M("GetChannelHistoryDN", kDispGetChannelHistoryDN, kGetChannelHistoryDN),
    M("RequestArchiveTimeSpanDN", kDispRequestArchiveTimeSpanDN, kRequestArchiveTimeSpanDN),
    M("NewTripsDN", kDispNewTripsDN, kNewTripsDN),
    M("GetLogRuleDN", kDispGetLogRuleDN, kGetLogRuleDN),
    M("AddLogRuleDN", kDispAddLogRuleDN, kAddLogRuleDN),
    M("CleanArchivesDN", kDispCleanArchivesDN, kCleanArchivesDN),
    M("RegisterSinkTypeDN", kDispRegisterSinkTypeDN, kRegisterSinkTypeDN),
    M("GetMostRecentArchiveTimestampDN", kDispGetMostRecentArchiveTimestampDN,
      kGetMostRecentArchiveTimestampDN),
    M("GetNetworkStatusDN", kDispGetNetworkStatusDN, kGetNetworkStatusDN),
    M("DisableArchiving", kDispDisableArchiving, kDisableArchiving),
    M("IsArchivingDisabled", kDispIsArchivingDisabled, kIsArchivingDisabled),
    M("GetLogRuleWithReductionDN", kDispGetLogRuleWithReductionDN, kGetLogRuleWithReductionDN),
    M("AddLogRuleWithReductionDN", kDispAddLogRuleWithReductionDN, kAddLogRuleWithReductionDN),
    M("InjectValuesDN", kDispInjectValuesDN, kInjectValuesDN),
};

// Stops the build when a row is added or dropped without adjusting the count in the header. It
// compares the number of rows only, so two swapped rows or a row with the wrong list still
// compile.
static_assert(std::size(kMethods) == kDataShareMethodCount);

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and the caller
// has nothing to free.
std::span<const MethodInfo> IDataShareMethods() { return kMethods; }

// Searches the same table as the overload below, so a method found by name and one found by number
// have the same description. DN forms have names of their own and are found only with the suffix.
const MethodInfo* FindDataShareMethod(std::string_view name) { return FindMethod(kMethods, name); }

// A kDisp constant selects this overload, since its enumeration has DispIdNumber as underlying
// type. The numbers have gaps, 2 and 15 among them, so a number within the range can still yield
// null and the result must be checked.
const MethodInfo* FindDataShareMethod(DispIdNumber dispid) { return FindMethod(kMethods, dispid); }

}  // namespace mv
