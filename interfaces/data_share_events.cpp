/*
 * Describes the events of DIDataShareEvents in constant tables: each row of kEvents ties a name
 * and a DISPID to a parameter list, and two linear searches find a row by either key. Events with
 * the same signature share one list. The rows are static, so the span and the pointers handed out
 * stay valid while the program runs.
 */
#include "interfaces/data_share_events.h"

#include "interfaces/param_builders.h"

namespace mv {
namespace {

using namespace params;
using enum ParamType;

// ReadNewMeasValue takes these by position, 0 to 3, so the order here and there must agree.
constexpr ParamInfo kOneValue[] = {In("ChannelID", kLong), In("Value", kDouble),
                                   In("msecTimeStamp", kCurrency), In("Quality", kByte)};
// A count, then parallel arrays in which position i describes one value. ReadNewMeasValues relies
// on this order. NewArchivedValues shares the list, so a change here alters both events.
constexpr ParamInfo kValues[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                 RefArr("Values", kDouble), RefArr("msecTimeStamps", kCurrency),
                                 RefArr("Qualities", kByte)};
// Shared by ChannelChanged and TripInformationChanged, which carry nothing but the channel.
constexpr ParamInfo kChannel[] = {In("ChannelID", kLong)};
// Differs from kOneValue only in the value, a Variant instead of a double.
constexpr ParamInfo kOneTyValue[] = {In("ChannelID", kLong), In("Value", kVariant),
                                     In("msecTimeStamp", kCurrency), In("Quality", kByte)};
constexpr ParamInfo kTyValues[] = {In("nValues", kLong), RefArr("ChannelIDs", kLong),
                                   RefArr("Values", kVariant),
                                   RefArr("msecTimeStamps", kCurrency),
                                   RefArr("Qualities", kByte)};
// All values belong to one channel, so the identifier is a single long after the count and not an
// array.
constexpr ParamInfo kArchiveValues[] = {In("nValues", kLong), In("ChannelID", kLong),
                                        RefArr("Values", kVariant),
                                        RefArr("msecTimeStamps", kCurrency),
                                        RefArr("Qualities", kByte)};
// One trip is spread over five parallel arrays, so a channel can occur more than once with
// different trip numbers.
constexpr ParamInfo kTrips[] = {In("nValues", kLong),
                                RefArr("ChannelIDs", kLong),
                                RefArr("TripNumbers", kShort),
                                RefArr("TripActivation", kVariantBool),
                                RefArr("msecTimeStamps", kCurrency),
                                RefArr("MeasValues", kDouble)};
constexpr ParamInfo kLogStatus[] = {In("LogMessageType", kLong), In("LogGroupNumber", kLong),
                                    In("LogRuleNumber", kLong)};
constexpr ParamInfo kAlarmStatus[] = {In("AlarmType", kAlarmType), In("Active", kVariantBool),
                                      In("ChannelID", kLong)};
constexpr ParamInfo kNetworkStatus[] = {In("PCID", kLong), In("PCName", kBstr),
                                        In("PCInfo", kLong), In("PCChangeTime", kCurrency)};
// The DN lists declare their arrays with ValArr instead of RefArr, and the time stamps as bytes
// instead of currency, so they cannot stand in for the lists above.
constexpr ParamInfo kValuesDN[] = {In("nValues", kLong), ValArr("ChannelIDs", kLong),
                                   ValArr("Values", kDouble), ValArr("TimeStamps", kByte),
                                   ValArr("Qualities", kByte)};
constexpr ParamInfo kArchiveValuesDN[] = {In("nValues", kLong), In("ChannelID", kLong),
                                          ValArr("Values", kVariant),
                                          ValArr("TimeStamps", kByte),
                                          ValArr("Qualities", kByte)};
constexpr ParamInfo kTripsDN[] = {In("nValues", kLong),
                                  ValArr("ChannelIDs", kLong),
                                  ValArr("TripNumbers", kShort),
                                  ValArr("TripActivation", kVariantBool),
                                  ValArr("TimeStamps", kByte),
                                  ValArr("MeasValues", kDouble)};
// Same as kNetworkStatus except for the change time, a 64-bit integer here and a currency there.
constexpr ParamInfo kNetworkStatusDN[] = {In("PCID", kLong), In("PCName", kBstr),
                                          In("PCInfo", kLong), In("PCChangeTime", kInt64)};

// Each DISPID and name should occur once: the searches below stop at the first match, so a later
// duplicate would never be found.
constexpr EventInfo kEvents[] = {
    {"NewMeasValue", kEventNewMeasValue, kOneValue},
    {"NewMeasValues", kEventNewMeasValues, kValues},
    {"ChannelChanged", kEventChannelChanged, kChannel},
    {"NewTyMeasValue", kEventNewTyMeasValue, kOneTyValue},
    {"NewTyMeasValues", kEventNewTyMeasValues, kTyValues},
    {"RequestedArchiveValues", kEventRequestedArchiveValues, kArchiveValues},
    {"TripInformationChanged", kEventTripInformationChanged, kChannel},
    {"NewTrips", kEventNewTrips, kTrips},
    {"NewLogStatus", kEventNewLogStatus, kLogStatus},
    {"NewAlarmStatus", kEventNewAlarmStatus, kAlarmStatus},
    {"NewNetworkStatus", kEventNewNetworkStatus, kNetworkStatus},
    {"NewArchivedValues", kEventNewArchivedValues, kValues},
    {"NewMeasValuesDN", kEventNewMeasValuesDN, kValuesDN},
    {"RequestedArchiveValuesDN", kEventRequestedArchiveValuesDN, kArchiveValuesDN},
    {"NewTripEventDN", kEventNewTripEventDN, kTripsDN},
    {"NewNetworkStatusDN", kEventNewNetworkStatusDN, kNetworkStatusDN},
    {"NewArchivedValuesDN", kEventNewArchivedValuesDN, kValuesDN},
};

// Adding or removing a row without adjusting the declared count stops the build.
static_assert(std::size(kEvents) == kDataShareEventCount);

}  // namespace

std::span<const EventInfo> DIDataShareEvents() { return kEvents; }

// Compares the whole name, case included, so "newmeasvalue" finds nothing and gives null.
const EventInfo* FindDataShareEvent(std::string_view name) {
  for (const EventInfo& e : kEvents) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// The argument's type selects this overload. An unknown DISPID gives null, which callers must test
// before using the row.
const EventInfo* FindDataShareEvent(DispIdNumber dispid) {
  for (const EventInfo& e : kEvents) {
    if (e.dispid == dispid) return &e;
  }
  return nullptr;
}

}  // namespace mv
