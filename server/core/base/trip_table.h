#ifndef MV_SERVER_CORE_BASE_TRIP_TABLE_H_
#define MV_SERVER_CORE_BASE_TRIP_TABLE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/channel_id.h"
#include "server/core/base/queue_items.h"

namespace mv {

// Trips per channel, numbered 0..3.
inline constexpr int kTripsPerChannel = 4;

// One trip (alarm threshold) of a channel as its source defined it. The
// server never evaluates trips: it stores what the source reports.
struct TripRecord {
  std::optional<std::string> name;  // absent: no name
  int16_t type = 0;                 // 0: no trip defined; else the source's own code
  float level = 0.0f;
  float hysteresis = 0.0f;
  uint8_t state = 0;  // 0 inactive, non-zero active
  friend bool operator==(const TripRecord&, const TripRecord&) = default;
};

// What GetTripInformation and GetTripList report for one trip.
struct TripInfo {
  int16_t type = 0;
  std::optional<std::string> name;
  double level = 0.0;
  double hysteresis = 0.0;
  bool active = false;
};

// One defined trip of the server-wide trip list.
struct TripListEntry {
  ChannelID id = 0;
  int16_t trip_number = 0;
  TripInfo trip;
};

// The four trip records of one channel. A new table holds four empty
// records. Not thread-safe: it lives in a CChannel under the global lock.
class TripTable {
 public:
  // Sets the state of every trip named by a 0..3 trip number to the event's
  // activation; other numbers are ignored. Events are applied in order, so a
  // later event of the same trip wins (callers order them by time).
  void UpdateTripStates(std::span<const TripEvent> events);

  // Replaces the definitions from one run of SetTripInformation entries of
  // this channel. Trips up to the highest 0..3 number in the run take the
  // run's entry (a trip without entry counts as undefined); trips above it
  // are cleared entirely. A trip whose new type is 0 loses its state; one
  // that stays defined keeps it. An empty name means no name.
  void Define(std::span<const TripDefinitionEntry> run);

  const TripRecord& record(int trip_number) const { return trips_[trip_number]; }
  // The state byte of a trip; 0 for a number outside 0..3.
  uint8_t State(int trip_number) const;
  // The record as reported to clients.
  TripInfo Info(int trip_number) const;

 private:
  std::array<TripRecord, kTripsPerChannel> trips_{};
};

// Whether `trip_number` names one of a channel's trips.
constexpr bool IsValidTripNumber(int trip_number) {
  return trip_number >= 0 && trip_number < kTripsPerChannel;
}

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_TRIP_TABLE_H_
