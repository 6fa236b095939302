#ifndef MV_TRIPS_CONTROL_TRIP_RECORD_H_
#define MV_TRIPS_CONTROL_TRIP_RECORD_H_

#include <array>
#include <cstdint>
#include <string>

namespace mv {

// Trips per channel, numbered 0..3.
inline constexpr int kTripsPerChannel = 4;

// The preferred exponent that lets the value choose its power of ten.
inline constexpr int16_t kAutoExponent = 252;

// True for a trip number 0..3.
constexpr bool IsTripIndex(int index) { return index >= 0 && index < kTripsPerChannel; }

// The record of one channel of the trips control: what the server told about
// the channel, its last value and its four trips. The control creates and
// owns every record; the trip arrays are indexed by trip number (check it
// with IsTripIndex first).
struct clsTrip {
  int32_t ChanID = 0;
  int16_t PreferredExponent = 0;
  std::string units;
  std::string ChannelName;
  std::string ChannelDesc;
  double Value = 0;
  // Working mark of SetChannels.
  bool IsDead = false;

  std::array<double, kTripsPerChannel> Level{};
  std::array<double, kTripsPerChannel> Hyst{};
  // 0 no trip, 1 ">", 2 "<", 3 ">R", 4 "<R"; other codes are shown as "?".
  std::array<int32_t, kTripsPerChannel> Typ{};
  std::array<std::string, kTripsPerChannel> Name{};
  std::array<bool, kTripsPerChannel> TripActive{};

  // True when at least one trip has a type.
  bool HasTrips() const;
};

// The operator text of a trip type as the log shows it after a raise
// (" > ", " < ", " >R ", " <R "); empty for any other type.
const char* TripOperatorText(int type);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIP_RECORD_H_
