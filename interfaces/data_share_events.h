#ifndef MV_INTERFACES_DATA_SHARE_EVENTS_H_
#define MV_INTERFACES_DATA_SHARE_EVENTS_H_

#include <span>
#include <string_view>

#include "interfaces/interface_types.h"

namespace mv {

// The DISPIDs of DIDataShareEvents. The events of sinks registered without
// CURRENCY times ("DN") are numbered 1000 above their CURRENCY twins.
enum DataShareEventId : DispIdNumber {
  kEventNewMeasValue = 1,
  kEventNewMeasValues = 2,
  kEventChannelChanged = 3,
  kEventNewTyMeasValue = 4,
  kEventNewTyMeasValues = 5,
  kEventRequestedArchiveValues = 6,
  kEventTripInformationChanged = 7,
  kEventNewTrips = 8,
  kEventNewLogStatus = 9,
  kEventNewAlarmStatus = 10,
  kEventNewNetworkStatus = 11,
  kEventNewArchivedValues = 12,
  kEventNewMeasValuesDN = 1002,
  kEventRequestedArchiveValuesDN = 1006,
  kEventNewTripEventDN = 1008,
  kEventNewNetworkStatusDN = 1011,
  kEventNewArchivedValuesDN = 1012,
};

inline constexpr size_t kDataShareEventCount = 17;

// Every event of DIDataShareEvents with its arguments in order. The arrays
// of the CURRENCY events travel by reference (kInOut), those of the DN
// events by value (kIn); the DN events carry their time stamps as a byte
// array of 8 little-endian bytes per value. NewTyMeasValues is raised for
// both kinds of sink: for a sink without CURRENCY times its time array is
// that byte array.
std::span<const EventInfo> DIDataShareEvents();

// The event named `name` or with DISPID `dispid`; null when there is none.
const EventInfo* FindDataShareEvent(std::string_view name);
const EventInfo* FindDataShareEvent(DispIdNumber dispid);

}  // namespace mv

#endif  // MV_INTERFACES_DATA_SHARE_EVENTS_H_
