#ifndef MV_INTERFACES_VCHANNELS_METHODS_H_
#define MV_INTERFACES_VCHANNELS_METHODS_H_

#include <span>
#include <string_view>

#include "interfaces/interface_types.h"

namespace mv {

// The DISPIDs of IVChannels, in the order of its virtual table (slots
// 7-27); GetChannelTripsDN, which gives hold times as 64-bit integers, is
// numbered 1000 above its CURRENCY twin.
enum VChannelsDispId : DispIdNumber {
  kDispVcGetSourceMask = 1,
  kDispVcSetChannel = 2,
  kDispVcSetChannelFormula = 3,
  kDispVcSetChannelTrips = 4,
  kDispVcGetChannelIDs = 5,
  kDispVcGetChannelInformation = 6,
  kDispVcGetChannelFormula = 7,
  kDispVcCheckFormula = 8,
  kDispVcGetChannelTrips = 9,
  kDispVcRemoveChannel = 10,
  kDispVcGetProperties = 11,
  kDispVcSetProperties = 12,
  kDispVcGetChannelVTQ = 13,
  kDispVcSetDecimalPoint = 14,
  kDispVcSetOutput = 15,
  kDispVcIsRosetteChannel = 16,
  kDispVcFindMatchingRosette = 17,
  kDispVcSetListSeparator = 18,
  kDispVcGetPossibleRosetteInputs = 19,
  kDispVcSetRosette = 20,
  kDispVcGetChannelTripsDN = 1009,
};

inline constexpr size_t kVChannelsMethodCount = 21;

// Every method of IVChannels in the order of its virtual table, each with
// its DISPID and its parameters in declaration order (the retval last).
std::span<const MethodInfo> IVChannelsMethods();

// The method named `name`, or null. Names compare exactly.
const MethodInfo* FindVChannelsMethod(std::string_view name);
// The method with DISPID `dispid`, or null.
const MethodInfo* FindVChannelsMethod(DispIdNumber dispid);

}  // namespace mv

#endif  // MV_INTERFACES_VCHANNELS_METHODS_H_
