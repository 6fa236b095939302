/*
 * Turns a group's lists into what switching the group needs: its channels once each, and one
 * reduction folded from the rules whose flag in the parallel rule_active is set.
 */
#include "server/core/logging/log_group.h"

#include <algorithm>
#include <unordered_set>

namespace mv {

std::vector<ChannelID> LogGroup::DistinctChannels() const {
  std::vector<ChannelID> out;
  std::unordered_set<ChannelID> seen;
  for (ChannelID id : channels) {
    if (seen.insert(id).second) out.push_back(id);
  }
  return out;
}

GroupReduction ComputeGroupReduction(const LogGroup& group,
                                     const std::array<LogRule, kLogRuleSlots>& rules) {
  GroupReduction result;
  bool chosen = false;
  for (size_t k = 0; k < group.rules.size(); ++k) {
    if (group.rule_active[k] == 0) continue;
    const LogRule& rule = rules[group.rules[k]];
    if (!chosen) {
      result = GroupReduction{rule.reduction_kind, rule.reduction_parameter};
      chosen = true;
    } else if (rule.reduction_kind == dsarNoReduction) {
      // From here the kind is none, so a later active rule with a reduction no longer matches
      // result.kind and is passed over.
      result = GroupReduction{dsarNoReduction, rule.reduction_parameter};
    } else if (rule.reduction_kind == result.kind) {
      result.parameter = std::min(result.parameter, rule.reduction_parameter);
    }
  }
  return result;
}

}  // namespace mv
