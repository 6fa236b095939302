/*
 * Keeps channel records in display order with a quick lookup by identifier. The vector owns the
 * records and the map only points at them, so every change of membership must update both. Sorting
 * moves the owning pointers, not the records, and therefore leaves the map valid.
 */
#include "trips_control/trip_channel_list.h"

#include <algorithm>

namespace mv {

clsTrip* TripChannelList::Find(int32_t id) {
  if (id == -1) return nullptr;
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

const clsTrip* TripChannelList::Find(int32_t id) const {
  return const_cast<TripChannelList*>(this)->Find(id);
}

clsTrip* TripChannelList::Append(int32_t id) {
  auto record = std::make_unique<clsTrip>();
  record->ChanID = id;
  clsTrip* raw = record.get();
  // The raw pointer is taken earlier because the move empties `record`.
  records_.push_back(std::move(record));
  by_id_[id] = raw;
  return raw;
}

bool TripChannelList::Remove(int32_t id) {
  clsTrip* record = Find(id);
  if (record == nullptr) return false;
  by_id_.erase(id);
  // Matched by address, since the map entry is already gone; this frees the record, so pointers to
  // it end here.
  std::erase_if(records_, [record](const auto& r) { return r.get() == record; });
  return true;
}

void TripChannelList::Clear() {
  records_.clear();
  by_id_.clear();
}

void TripChannelList::Sort(std::span<const int32_t> ids) {
  std::vector<std::unique_ptr<clsTrip>> sorted;
  sorted.reserve(records_.size());
  // Records 1 2 3 4 with `ids` 3 9 1 become 3 1 2 4; the unlisted 9 is skipped.
  for (int32_t id : ids) {
    clsTrip* record = Find(id);
    if (record == nullptr) continue;
    auto it = std::find_if(records_.begin(), records_.end(),
                           [record](const auto& r) { return r.get() == record; });
    if (it == records_.end()) continue;  // already moved: listed twice in `ids`
    sorted.push_back(std::move(*it));
    records_.erase(it);
  }
  for (auto& rest : records_) sorted.push_back(std::move(rest));
  records_ = std::move(sorted);
}

clsTrip* TripChannelList::At(int32_t position) {
  if (position < 1 || position > Count()) return nullptr;
  return records_[static_cast<size_t>(position - 1)].get();
}

const clsTrip* TripChannelList::At(int32_t position) const {
  return const_cast<TripChannelList*>(this)->At(position);
}

}  // namespace mv
