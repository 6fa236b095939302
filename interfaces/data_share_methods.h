#ifndef MV_INTERFACES_DATA_SHARE_METHODS_H_
#define MV_INTERFACES_DATA_SHARE_METHODS_H_

#include <span>
#include <string_view>

#include "interfaces/interface_types.h"

namespace mv {

// The DISPIDs of IDataShare. Numbers 2 and 15 are not used; the methods
// that take and give time stamps as 64-bit integers ("DN") are numbered
// 1000 above their CURRENCY twins.
enum DataShareDispId : DispIdNumber {
  kDispRegisterSource = 1,
  kDispRegisterSink = 3,
  kDispUnregisterSource = 4,
  kDispUnregisterSink = 5,
  kDispAddChannel = 6,
  kDispRemoveChannel = 7,
  kDispAddValue = 8,
  kDispAddValues = 9,
  kDispAddValuesSingleChannel = 10,
  kDispAddValuesSingleTime = 11,
  kDispAddValuesSingleChannelAndQuality = 12,
  kDispAddValuesSingleTimeAndQuality = 13,
  kDispGetChannelInformation = 14,
  kDispChannelCount = 16,
  kDispGetChannelIDs = 17,
  kDispGetChannelHistory = 18,
  kDispAddTyChannel = 19,
  kDispAddTyValue = 20,
  kDispAddTyValues = 21,
  kDispAddTyValuesSingleChannel = 22,
  kDispAddTyValuesSingleTime = 23,
  kDispAddTyValuesSingleChannelAndQuality = 24,
  kDispAddTyValuesSingleTimeAndQuality = 25,
  kDispGetTyChannelInformation = 26,
  kDispGetTyChannelHistory = 27,
  kDispRequestArchiveTimeSpan = 28,
  kDispMSecTimeToDate = 29,
  kDispDateToMSecTime = 30,
  kDispNewTrips = 31,
  kDispSetTripInformation = 32,
  kDispGetTripInformation = 33,
  kDispGetTripList = 34,
  kDispLogGroupCount = 35,
  kDispLogRuleCount = 36,
  kDispGetLogGroup = 37,
  kDispGetLogRule = 38,
  kDispRemoveLogGroup = 39,
  kDispRemoveLogRule = 40,
  kDispRemoveAllLogGroupsAndRules = 41,
  kDispAddLogGroup = 42,
  kDispAddLogRule = 43,
  kDispGetLogGroupActivation = 44,
  kDispGetChannelLogActivation = 45,
  kDispCleanArchives = 46,
  kDispRegisterSinkType = 47,
  kDispActiveLogChannelsForSource = 48,
  kDispSetArchiveDirectory = 49,
  kDispActivateManualLogRule = 50,
  kDispSetChannelDescription = 51,
  kDispGetMostRecentArchiveTimestamp = 52,
  kDispForceArchiving = 53,
  kDispGetNetworkStatus = 54,
  kDispGetManualLogChannelIDs = 55,
  kDispRegisterSinkChannels = 56,
  kDispUnregisterSinkChannels = 57,
  kDispAddChannelEx = 58,
  kDispAddChannelWithFormat = 59,
  kDispGetChannelInformationWithFormat = 60,
  kDispGetLogRuleWithReduction = 61,
  kDispAddLogRuleWithReduction = 62,
  kDispInjectValues = 63,
  kDispAddValueDN = 1008,
  kDispAddValuesDN = 1009,
  kDispAddValuesSingleChannelDN = 1010,
  kDispAddValuesSingleTimeDN = 1011,
  kDispAddValuesSingleChannelAndQualityDN = 1012,
  kDispAddValuesSingleTimeAndQualityDN = 1013,
  kDispGetChannelHistoryDN = 1018,
  kDispRequestArchiveTimeSpanDN = 1028,
  kDispNewTripsDN = 1031,
  kDispGetLogRuleDN = 1038,
  kDispAddLogRuleDN = 1043,
  kDispCleanArchivesDN = 1046,
  kDispRegisterSinkTypeDN = 1047,
  kDispGetMostRecentArchiveTimestampDN = 1052,
  kDispGetNetworkStatusDN = 1054,
  kDispDisableArchiving = 1055,
  kDispIsArchivingDisabled = 1056,
  kDispGetLogRuleWithReductionDN = 1057,
  kDispAddLogRuleWithReductionDN = 1058,
  kDispInjectValuesDN = 1060,
};

inline constexpr size_t kDataShareMethodCount = 81;

// Every method of IDataShare in the order of its virtual table, each with
// its DISPID and its parameters in declaration order (the retval last).
// Servers dispatch by it and clients build their calls from it.
std::span<const MethodInfo> IDataShareMethods();

// The method named `name` (a property get by its property name), or null.
// Names compare exactly.
const MethodInfo* FindDataShareMethod(std::string_view name);
// The method with DISPID `dispid`, or null.
const MethodInfo* FindDataShareMethod(DispIdNumber dispid);

}  // namespace mv

#endif  // MV_INTERFACES_DATA_SHARE_METHODS_H_
