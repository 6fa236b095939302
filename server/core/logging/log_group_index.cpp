/*
 * Maps each channel to a list of groups that holds no group twice and is dropped once its last
 * group goes.
 */
#include "server/core/logging/log_group_index.h"

#include <algorithm>

namespace mv {

void ChannelGroupIndex::Enter(int16_t group, std::span<const ChannelID> channels) {
  for (ChannelID id : channels) {
    std::vector<int16_t>& groups = groups_[id];
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
}

void ChannelGroupIndex::Remove(int16_t group, std::span<const ChannelID> channels) {
  for (ChannelID id : channels) {
    auto it = groups_.find(id);
    if (it == groups_.end()) continue;
    std::erase(it->second, group);
    if (it->second.empty()) groups_.erase(it);
  }
}

std::span<const int16_t> ChannelGroupIndex::Find(ChannelID id) const {
  auto it = groups_.find(id);
  if (it == groups_.end()) return {};
  // The span views the map's own vector, so a caller that may change the index meanwhile must copy
  // it first.
  return it->second;
}

}  // namespace mv
