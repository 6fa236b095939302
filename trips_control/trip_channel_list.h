#ifndef MV_TRIPS_CONTROL_TRIP_CHANNEL_LIST_H_
#define MV_TRIPS_CONTROL_TRIP_CHANNEL_LIST_H_

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "trips_control/trip_record.h"

namespace mv {

// The channels of the trips control in display order, at most one record per
// channel identifier. Positions count from 1 as the control's members do.
// Records stay at their address while they are in the list. Not thread-safe
// (the control lives on its host's UI thread).
class TripChannelList {
 public:
  // The record of `id`, or null (always null for -1).
  clsTrip* Find(int32_t id);
  const clsTrip* Find(int32_t id) const;

  // Appends a fresh record for `id` (which must not be listed) and returns it.
  clsTrip* Append(int32_t id);
  // Removes the record of `id`; false when it is not listed.
  [[nodiscard]] bool Remove(int32_t id);
  void Clear();

  // Moves the listed ones of `ids` to the front in that order; the others
  // follow in their old order.
  void Sort(std::span<const int32_t> ids);

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  // The record at 1-based `position`, or null outside 1..Count().
  clsTrip* At(int32_t position);
  const clsTrip* At(int32_t position) const;

 private:
  std::vector<std::unique_ptr<clsTrip>> records_;
  std::unordered_map<int32_t, clsTrip*> by_id_;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIP_CHANNEL_LIST_H_
