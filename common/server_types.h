#ifndef MV_COMMON_SERVER_TYPES_H_
#define MV_COMMON_SERVER_TYPES_H_

#include <cstdint>

namespace mv {

// The enumerations of the data-sharing server's type library, used by every
// client. Values are fixed: they travel between processes and are stored.

enum EDataTypes : int32_t {
  dstyReal64 = 0,
  dstyReal32 = 1,
  dstyInteger64 = 2,
  dstyInteger32 = 3,
  dstyInteger16 = 4,
  dstyBoolean = 5,
  dstyUInteger8 = 6,
};
inline constexpr int32_t kDataTypeCount = 7;

enum ERuleType : int32_t {
  dsrtDisabled = 0,
  dsrtNeverActive = 1,
  dsrtAlwaysActive = 2,
  dsrtAnyTrip = 3,
  dsrtAllTrips = 4,
  dsrtPeriodic = 5,
  dsrtManual = 6,
};

enum EDataReduction : int32_t {
  dsarNoReduction = 0,
  dsarKeep1OutOfNValues = 1,
  dsarAverageOverNValues = 2,
  dsarKeep1PerXSeconds = 3,
  dsarAverageOverXSeconds = 4,
  dsarKeepAfterChange = 5,
  dstyKeepAfterChangeTime = 6,
};

enum EAlarmTypes : int32_t {
  dsalNone = 0,
  dsalFileIO = 1,
};

// Bits of the sink-type mask of RegisterSinkType.
enum ESinkTypes : int32_t {
  dsskChannelChanges = 0x01,
  dsskStatus = 0x02,
  dsskTrips = 0x04,
  dsskValues = 0x08,
  dsskTypedValues = 0x10,
  dsskArchiveRequests = 0x20,
  dsskSelectedChannels = 0x40,
  dsskArchivedValues = 0x80,
  dsskCurrencyTimes = 0x10000,
};

// First parameter of NewLogStatus.
enum LogMessageType : int32_t {
  kLogGroupStoppedRuleInactive = 0,
  kLogGroupStoppedRemoved = 2,
  kLogGroupStoppedOneValueTaken = 3,
  kLogArchivingDisabled = 4,
  kLogGroupStartedRuleActive = 32,
  kLogGroupStartedOnDefinition = 34,
  kLogArchivingEnabled = 36,
  kLogGroupReductionChanged = 37,
};

// Per PC in GetNetworkStatus and NewNetworkStatus.
enum PCInfo : int32_t {
  kPcNotConfigured = 0,
  kPcDisconnected = 1,
  kPcConnected = 3,
  kPcOwn = 7,
};

// The "no value" marker of a channel field of the main program.
inline constexpr double NoValue = 4.512433234234E+269;

// Display exponent meaning "automatic, chosen from the value".
inline constexpr int16_t kAutomaticExponent = 252;

}  // namespace mv

#endif  // MV_COMMON_SERVER_TYPES_H_
