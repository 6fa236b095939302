#ifndef MV_INTERFACES_VX_TRIPS_MEMBERS_H_
#define MV_INTERFACES_VX_TRIPS_MEMBERS_H_

#include <span>
#include <string_view>

#include "interfaces/interface_types.h"

namespace mv {

// Identities of the trips control library. They are written into the class
// registry and named by hosts, so they never change.
inline constexpr char kLimtrakLibId[] = "{360FA3EC-0499-4869-9E5C-36B2E95AFD32}";
inline constexpr char kVxTripsClsid[] = "{0366D885-10B3-4806-BEE9-3E1B9F50E9D8}";
inline constexpr char kVxTripsProgId[] = "Limtrak.VX_Trips";
inline constexpr char kVxTripsIid[] = "{6C90B271-22CE-4D81-86C5-917BF89A199E}";
inline constexpr char kVxTripsEventsIid[] = "{7CFE0514-D74E-49C1-8DEB-07A57F5B7EF0}";

// The DISPIDs of _VX_Trips. Hosts call several members late-bound by these
// numbers, so they are part of the control's contract. A property's get and
// set share one number.
enum VxTripsDispId : DispIdNumber {
  kVxShowAsHistory = 0x68030000,
  kVxLogFilename = 0x68030001,
  kVxLogActive = 0x68030002,
  kVxPresentedAccuracy = 0x68030003,
  kVxHideTripless = 0x68030004,
  kVxChannelName = 0x68030005,
  kVxChannelDescription = 0x68030006,
  kVxChannelID = 0x68030007,
  kVxChannelCount = 0x68030008,
  kVxFont = 0x68030009,
  kVxName = 0x6803000A,
  kVxAddHistoryValue = 0x6003000C,
  kVxMakeLogLine = 0x6003000D,
  kVxPrintStatus = 0x6003000E,
  kVxPrintHistory = 0x6003000F,
  kVxAddValue = 0x60030014,
  kVxAddValues = 0x60030015,
  kVxUpdateChannel = 0x60030016,
  kVxSetChannels = 0x60030017,
  kVxAddChannel = 0x60030018,
  kVxSortChannels = 0x60030019,
  kVxRemoveChannel = 0x6003001A,
  kVxRemoveAllChannels = 0x6003001B,
  kVxIsChannelKnown = 0x6003001C,
  kVxShowChannelSelection = 0x60030021,
  kVxShowProperties = 0x60030028,
  kVxUpdateView = 0x60030037,
  kVxStoreProperties = 0x60030038,
  kVxLoadProperties = 0x60030039,
  kVxRefreshContents = 0x6003003A,
  kVxExecuteDelay = 0x6803003B,
  kVxExecuteExternal = 0x6803003C,
  kVxCanCloseControl = 0x6803003D,
  kVxExternalApplication = 0x6803003E,
  kVxExecuteExternalNow = 0x6003005D,
  kVxGetExecuteTrips = 0x6003005E,
  kVxSetExecuteTrips = 0x6003005F,
};

// The events of __VX_Trips, both without arguments.
enum VxTripsEventId : DispIdNumber {
  kVxEventChangeName = 1,
  kVxEventConfigChange = 2,
};

// How a member of _VX_Trips is reached: a method, a property get, or a
// property set (by value or by reference; both are accepted alike).
enum class VxMemberKind : uint8_t { kMethod, kGet, kSet };

// One member of _VX_Trips: its name, DISPID, kind and parameters (a get's
// result is its retval).
struct VxTripsMember {
  std::string_view name;
  DispIdNumber dispid;
  VxMemberKind kind;
  std::span<const ParamInfo> params;
};

// Every member of _VX_Trips in the order of its virtual table, property gets
// before their sets.
std::span<const VxTripsMember> VxTripsMembers();

// The member with DISPID `dispid` and kind `kind`, or null.
const VxTripsMember* FindVxTripsMember(DispIdNumber dispid, VxMemberKind kind);
// The member named `name` with kind `kind` (names compare exactly), or null.
const VxTripsMember* FindVxTripsMember(std::string_view name, VxMemberKind kind);

// The events of __VX_Trips.
std::span<const EventInfo> VxTripsEvents();

}  // namespace mv

#endif  // MV_INTERFACES_VX_TRIPS_MEMBERS_H_
