/*
 * Turns one result into trip state changes: level, hysteresis and the stored active flag give a
 * condition, which the hold types then stretch in time. This state lives in the trips between
 * calls, so an outcome depends on the results before it.
 */
#include "server/vchannels/vchannel_trips.h"

namespace mv {

void CheckTrips(VChannelTrips& trips, double x, FileTime t, std::vector<TripChange>* changes) {
  for (size_t i = 0; i < trips.size(); ++i) {
    VChannelTrip& trip = trips[i];
    const double level = trip.level;
    const double hysteresis = trip.hysteresis;
    bool condition = false;
    bool now_active = false;
    switch (trip.type) {
      case kTripHigh:
      case kTripHighHold:
        // With level 10 and hysteresis 2, an inactive trip starts at 10 and an active one ends
        // below 8.
        condition = x >= level || (trip.active && x >= level - hysteresis);
        break;
      case kTripLow:
      case kTripLowHold:
        condition = x <= level || (trip.active && x <= level + hysteresis);
        break;
      default:
        break;
    }
    if (trip.type == kTripHigh || trip.type == kTripLow) {
      now_active = condition;
      trip.last_exceeded = 0;
    } else if (trip.type == kTripHighHold || trip.type == kTripLowHold) {
      if (condition) trip.last_exceeded = t;
      // Compared as a difference, so a huge hold time cannot overflow.
      const auto since = static_cast<int64_t>(t - trip.last_exceeded);
      // A fresh hit gives since = 0, so a hold time of 0 never activates the trip.
      now_active = trip.last_exceeded != 0 && since < trip.hold_time;
      if (!now_active) trip.last_exceeded = 0;
    }
    if (now_active != trip.active) {
      trip.active = now_active;
      changes->push_back(TripChange{static_cast<int16_t>(i), static_cast<uint8_t>(now_active ? 1 : 0)});
    }
  }
}

}  // namespace mv
