#ifndef MV_TRIPS_CONTROL_TRIPS_SERVER_H_
#define MV_TRIPS_CONTROL_TRIPS_SERVER_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "trips_control/trip_record.h"

namespace mv {

// What the server tells about one channel.
struct ServerChannelInfo {
  std::string name;
  std::string description;
  std::string units;
  int16_t preferred_exponent = 0;
};

// The four trip definitions and states of one channel.
struct ServerTripInfo {
  std::array<int32_t, kTripsPerChannel> types{};
  std::array<std::string, kTripsPerChannel> names{};
  std::array<double, kTripsPerChannel> levels{};
  std::array<double, kTripsPerChannel> hysteresis{};
  std::array<bool, kTripsPerChannel> active{};
};

// One trip defined anywhere in the server.
struct ServerTrip {
  int32_t channel = 0;
  int16_t trip_number = 0;
  int16_t type = 0;
  std::string name;
  double level = 0;
  double hysteresis = 0;
  bool active = false;
};

// The server events the trips control handles. They arrive on the control's
// thread, one at a time. Arrays hold at least `count` elements (the caller
// checks).
class TripsServerEvents {
 public:
  virtual ~TripsServerEvents() = default;
  virtual void OnNewMeasValue(int32_t id, double value, int64_t time, uint8_t quality) = 0;
  virtual void OnNewMeasValues(int32_t count, std::span<const int32_t> ids,
                               std::span<const double> values, std::span<const int64_t> times,
                               std::span<const uint8_t> qualities) = 0;
  virtual void OnChannelChanged(int32_t id) = 0;
  virtual void OnTripInformationChanged(int32_t id) = 0;
  virtual void OnNewTrips(int32_t count, std::span<const int32_t> ids,
                          std::span<const int16_t> trip_numbers, std::span<const bool> activations,
                          std::span<const int64_t> times, std::span<const double> values) = 0;
};

// The trips control's own connection to the data-sharing server: the calls it
// makes on its DataShare object and the events it receives. Lookups report
// success in *found (false for an unknown channel) and fail only when the
// call itself failed. One object per control, used from the control's thread.
class TripsServer {
 public:
  virtual ~TripsServer() = default;

  // Sends the events selected by `mask` to `events` from now on (null stops
  // them); `min_interval_ms` thins value events.
  [[nodiscard]] virtual HRESULT RegisterSinkType(int32_t mask, int64_t min_interval_ms,
                                                 TripsServerEvents* events) = 0;
  [[nodiscard]] virtual HRESULT UnregisterSink() = 0;
  [[nodiscard]] virtual HRESULT ChannelCount(int32_t* count) = 0;
  // At most `max_count` identifiers, in the server's order.
  [[nodiscard]] virtual HRESULT GetChannelIDs(int32_t max_count, std::vector<int32_t>* ids) = 0;
  [[nodiscard]] virtual HRESULT GetChannelInformation(int32_t id, ServerChannelInfo* info,
                                                      bool* found) = 0;
  [[nodiscard]] virtual HRESULT GetTripInformation(int32_t id, ServerTripInfo* info,
                                                   bool* found) = 0;
  [[nodiscard]] virtual HRESULT GetTripList(std::vector<ServerTrip>* trips) = 0;
};

// Every identifier the server knows, in its order: asks ChannelCount first and
// then for that many identifiers, so the list is sized by the server's answer.
[[nodiscard]] HRESULT AllServerChannels(TripsServer& server, std::vector<int32_t>* ids);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIPS_SERVER_H_
