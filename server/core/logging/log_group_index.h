#ifndef MV_SERVER_CORE_LOGGING_LOG_GROUP_INDEX_H_
#define MV_SERVER_CORE_LOGGING_LOG_GROUP_INDEX_H_

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/channel_id.h"

namespace mv {

// The groups that contain each channel, so that one-value notifications and
// the shared-channel checks of starting and stopping find them without
// searching the group slots. A group is entered once per channel however
// often it lists the channel. Guarded by the global lock.
class ChannelGroupIndex {
 public:
  void Enter(int16_t group, std::span<const ChannelID> channels);
  void Remove(int16_t group, std::span<const ChannelID> channels);
  // The groups containing the channel, in the order they were entered.
  std::span<const int16_t> Find(ChannelID id) const;
  void Clear() { groups_.clear(); }

 private:
  std::unordered_map<ChannelID, std::vector<int16_t>> groups_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_LOGGING_LOG_GROUP_INDEX_H_
