#ifndef MV_SERVER_VCHANNELS_VCHANNEL_TRIPS_H_
#define MV_SERVER_VCHANNELS_VCHANNEL_TRIPS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/filetime.h"

namespace mv {

// The trip kinds of a virtual channel. Any other type acts as off.
enum VChannelTripType : int16_t {
  kTripOff = 0,
  kTripHigh = 1,          // active while value >= level
  kTripLow = 2,           // active while value <= level
  kTripHighHold = 3,      // as high, kept for the hold time after the last hit
  kTripLowHold = 4,       // as low, likewise
};

// One limit alarm of a virtual channel.
struct VChannelTrip {
  std::optional<std::string> name;
  int16_t type = kTripOff;
  float level = 0.0f;
  float hysteresis = 0.0f;
  bool active = false;
  // Hold types: the time of the last result that met the condition; else 0.
  FileTime last_exceeded = 0;
  // Hold types: how long the trip stays active after that, in 100 ns units.
  int64_t hold_time = 0;
};

using VChannelTrips = std::array<VChannelTrip, 4>;

// One change of a trip's state.
struct TripChange {
  int16_t trip_number;
  uint8_t activation;  // 1 became active, 0 became inactive
};

// Evaluates the four trips for the result `x` at time `t`: a high trip holds
// while x >= level (an active one while x >= level - hysteresis), a low one
// while x <= level (+ hysteresis); hold types stay active until `t` reaches
// the last hit plus the hold time. Appends each change of state to *changes
// in trip order. Comparisons are in double precision.
void CheckTrips(VChannelTrips& trips, double x, FileTime t, std::vector<TripChange>* changes);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_VCHANNEL_TRIPS_H_
