#ifndef MV_SERVER_CORE_LOGGING_LOG_RULE_INDEX_H_
#define MV_SERVER_CORE_LOGGING_LOG_RULE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/channel_id.h"
#include "server/core/logging/log_rule.h"

namespace mv {

// Where one watched trip sits: the rule, the rule's place in its group's
// rule list, and the trip's place in the rule's trip list.
struct TripWatch {
  int16_t rule = 0;
  int16_t group_index = 0;
  int16_t trip_index = 0;
  friend bool operator==(const TripWatch&, const TripWatch&) = default;
};

// The trip rules watching each channel trip, so that a trip event finds its
// rules without searching the rule slots. Only rules of types dsrtAnyTrip
// and dsrtAllTrips are entered. Guarded by the global lock.
class TripRuleIndex {
 public:
  // Enters every trip of `rule` (number `rule_number`, at `group_index` in
  // its group's list).
  void Enter(int16_t rule_number, int16_t group_index, const LogRule& rule);
  // Removes every entry of the rule.
  void Remove(int16_t rule_number, const LogRule& rule);
  // The rules watching the trip (empty for a trip number outside 0..3).
  std::span<const TripWatch> Find(ChannelID id, int trip_number) const;
  void Clear() { watches_.clear(); }

 private:
  static uint64_t Key(ChannelID id, int trip_number) {
    return (static_cast<uint64_t>(id) << 8) | static_cast<uint8_t>(trip_number);
  }
  std::unordered_map<uint64_t, std::vector<TripWatch>> watches_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_LOG_RULE_INDEX_H_
