/*
 * Keeps a channel's trip definitions and live states, which change separately. UpdateTripStates
 * touches only the state bytes, while Define replaces the rest and decides which states survive.
 * State and Info read the result.
 */
#include "server/core/base/trip_table.h"

namespace mv {

void TripTable::UpdateTripStates(std::span<const TripEvent> events) {
  for (const TripEvent& e : events) {
    if (IsValidTripNumber(e.trip_number)) trips_[e.trip_number].state = e.activation;
  }
}

void TripTable::Define(std::span<const TripDefinitionEntry> run) {
  std::array<TripRecord, kTripsPerChannel> given{};
  int highest = -1;
  // A later entry for the same trip overwrites the earlier one.
  for (const TripDefinitionEntry& e : run) {
    if (!IsValidTripNumber(e.trip_number)) continue;
    TripRecord& r = given[e.trip_number];
    r.type = e.trip_type;
    r.level = e.level;
    r.hysteresis = e.hysteresis;
    r.name = e.name.empty() ? std::nullopt : std::optional<std::string>(e.name);
    if (e.trip_number > highest) highest = e.trip_number;
  }
  for (int n = 0; n < kTripsPerChannel; ++n) {
    TripRecord& r = trips_[n];
    if (n > highest) {
      r = TripRecord{};
      continue;
    }
    // Picked before the assignment below, which would reset the state to 0.
    const uint8_t state = given[n].type == 0 ? 0 : r.state;
    r = given[n];
    r.state = state;
  }
}

uint8_t TripTable::State(int trip_number) const {
  return IsValidTripNumber(trip_number) ? trips_[trip_number].state : 0;
}

// Unlike State, this does no range check: the caller must pass 0..3.
TripInfo TripTable::Info(int trip_number) const {
  const TripRecord& r = trips_[trip_number];
  return TripInfo{r.type, r.name, r.level, r.hysteresis, r.state != 0};
}

}  // namespace mv
