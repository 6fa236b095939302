/*
 * Keeps a hash map from a channel and trip number to the rules watching that trip, so entering,
 * removing and finding each go straight to the lists concerned.
 */
#include "server/core/logging/log_rule_index.h"

#include <algorithm>

#include "server/core/base/trip_table.h"

namespace mv {

void TripRuleIndex::Enter(int16_t rule_number, int16_t group_index, const LogRule& rule) {
  if (!rule.is_trip_rule()) return;
  for (size_t j = 0; j < rule.trips.size(); ++j) {
    const LogRuleTrip& t = rule.trips[j];
    if (!IsValidTripNumber(t.trip_number)) continue;
    // Stores `j`, the place in the full trip list, so skipped trips still count.
    watches_[Key(t.id, t.trip_number)].push_back(
        TripWatch{rule_number, group_index, static_cast<int16_t>(j)});
  }
}

// Searches only the lists named by `rule.trips`, so call it before the rule's trips change.
void TripRuleIndex::Remove(int16_t rule_number, const LogRule& rule) {
  for (const LogRuleTrip& t : rule.trips) {
    auto it = watches_.find(Key(t.id, t.trip_number));
    if (it == watches_.end()) continue;
    std::erase_if(it->second, [&](const TripWatch& w) { return w.rule == rule_number; });
    if (it->second.empty()) watches_.erase(it);
  }
}

std::span<const TripWatch> TripRuleIndex::Find(ChannelID id, int trip_number) const {
  // Key() keeps only the low byte, so 258 would otherwise find trip 2.
  if (!IsValidTripNumber(trip_number)) return {};
  auto it = watches_.find(Key(id, trip_number));
  if (it == watches_.end()) return {};
  return it->second;
}

}  // namespace mv
