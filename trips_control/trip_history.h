#ifndef MV_TRIPS_CONTROL_TRIP_HISTORY_H_
#define MV_TRIPS_CONTROL_TRIP_HISTORY_H_

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// Flag bits of a history entry: bits 0-7 the trip number, bit 8 a raise,
// bits 9-11 the trip type (type × 512).
inline constexpr int16_t kHistoryRaiseFlag = 256;
inline constexpr int kHistoryTypeShift = 9;
// The largest trip type whose code still fits the 16-bit flag word.
inline constexpr int kMaxHistoryTripType = 63;

// One trip event as the history keeps it.
struct HistoryEntry {
  int32_t channel = -1;
  double value = 0;
  double level = 0;
  int16_t flags = 0;
  int64_t time = 0;  // FILETIME bits as the server delivered them
  std::string name;

  int trip_number() const { return flags & 0xFF; }
  bool raise() const { return (flags & kHistoryRaiseFlag) != 0; }
  int trip_type() const { return (flags >> kHistoryTypeShift) & 7; }
};

// The flag word of an event. Needs: trip_number 0..3, trip_type
// 0..kMaxHistoryTripType.
int16_t HistoryFlags(int trip_number, int trip_type, bool raise);

// The trip history: a ring of slots with one sentinel slot (head) before the
// oldest entry, kept in time order, newest at last(). The ring starts with 10
// slots and grows by half (rounded half to even) up to 200; from then on each
// new entry drops the oldest. Not thread-safe.
class TripHistory {
 public:
  static constexpr int kStartCapacity = 10;
  static constexpr int kMaxCapacity = 200;

  TripHistory();

  // Inserts `entry` in time order, after entries of the same time. Returns
  // the slot it was written to; that slot is the sentinel (the entry is
  // dropped) when the ring is full and the entry is older than every kept
  // one.
  int Add(const HistoryEntry& entry);

  int capacity() const { return static_cast<int>(slots_.size()); }
  int head() const { return head_; }
  int last() const { return last_; }
  // Number of kept entries.
  int size() const { return (last_ - head_ + capacity()) % capacity(); }
  // The slot `pos`, or null outside 0..capacity()-1.
  const HistoryEntry* Slot(int pos) const;

 private:
  std::vector<HistoryEntry> slots_;
  int head_ = 0;
  int last_ = 0;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_TRIP_HISTORY_H_
