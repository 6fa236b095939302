/*
 * Packs event flags and keeps trip events in a growing ring ordered by time. Add claims the slot
 * after the newest, growing or dropping the oldest if needed, then shifts later entries up to open
 * a gap.
 */
#include "trips_control/trip_history.h"

#include <algorithm>

namespace mv {

int16_t HistoryFlags(int trip_number, int trip_type, bool raise) {
  // Trip 2 of type 3, raised, gives 256 + 1536 + 2 = 1794.
  return static_cast<int16_t>((raise ? kHistoryRaiseFlag : 0) + (trip_type << kHistoryTypeShift) +
                              trip_number);
}

TripHistory::TripHistory() : slots_(kStartCapacity) {}

namespace {

// capacity × 3 / 2, halves rounded to the even neighbour.
int GrownCapacity(int capacity) {
  const int triple = capacity * 3;
  int grown = triple / 2;
  if (triple % 2 != 0 && grown % 2 != 0) ++grown;
  return std::min(grown, TripHistory::kMaxCapacity);
}

}  // namespace

int TripHistory::Add(const HistoryEntry& entry) {
  const bool older = entry.time < slots_[static_cast<size_t>(last_)].time;
  int p = last_;
  int l = last_ + 1;
  // Growing comes before the wrap, so the entries still lie in one run from slot 0 and resize
  // keeps their order.
  if (l >= capacity() && capacity() < kMaxCapacity) {
    slots_.resize(static_cast<size_t>(GrownCapacity(capacity())));
  }
  const int c = capacity();
  l %= c;
  if (l == head_) head_ = (head_ + 1) % c;
  last_ = l;
  int q = l;
  if (older) {
    while (q != head_ && slots_[static_cast<size_t>(p)].time > entry.time) {
      slots_[static_cast<size_t>(q)] = slots_[static_cast<size_t>(p)];
      q = p;
      p = (p + c - 1) % c;
    }
  }
  slots_[static_cast<size_t>(q)] = entry;
  return q;
}

const HistoryEntry* TripHistory::Slot(int pos) const {
  if (pos < 0 || pos >= capacity()) return nullptr;
  return &slots_[static_cast<size_t>(pos)];
}

}  // namespace mv
