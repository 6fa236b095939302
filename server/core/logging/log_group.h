#ifndef MV_SERVER_CORE_LOGGING_LOG_GROUP_H_
#define MV_SERVER_CORE_LOGGING_LOG_GROUP_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "common/server_types.h"
#include "platform/filetime.h"
#include "server/core/logging/log_rule.h"

namespace mv {

// Group slots 0..9.
inline constexpr int kLogGroupSlots = 10;

// The data reduction a logging group sets for its channels.
struct GroupReduction {
  int32_t kind = dsarNoReduction;  // EDataReduction
  float parameter = 0.0f;
  friend bool operator==(const GroupReduction&, const GroupReduction&) = default;
};

// One group slot: which channels log, under which rules, and its state.
struct LogGroup {
  bool in_use = false;
  std::optional<std::string> name;
  std::vector<ChannelID> channels;  // as given (GetLogGroup returns them so)
  std::vector<int16_t> rules;       // rule numbers 0..29
  std::vector<uint8_t> rule_active;  // parallel to `rules`
  int32_t active_count = 0;
  bool logging = false;
  // Channels opened for one value by the last start and not yet done.
  int32_t one_value_count = 0;
  GroupReduction reduction;  // in force while logging
  // The last start: the time its windows opened from and whether it opened
  // them for one value; a channel that appears while the group logs opens
  // as the start opened the others.
  FileTime started_at = 0;
  bool one_value = false;

  // The channels without repeats, in their first order: a channel listed
  // twice is still opened and counted once.
  std::vector<ChannelID> DistinctChannels() const;
};

// The reduction of a group's active rules, in list order: the first active
// rule gives kind and parameter; a later active rule without reduction
// replaces them; a later active rule of the chosen kind lowers the
// parameter to its own when smaller. Kind 0, parameter 0 without an active
// rule. `rules` is the rule table the group's numbers index.
GroupReduction ComputeGroupReduction(const LogGroup& group,
                                     const std::array<LogRule, kLogRuleSlots>& rules);

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_LOG_GROUP_H_
