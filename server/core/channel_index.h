#ifndef MV_SERVER_CORE_CHANNEL_INDEX_H_
#define MV_SERVER_CORE_CHANNEL_INDEX_H_

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/channel_id.h"

namespace mv {

class CChannel;

// The channels of the module by identifier, for the value intake. Besides a
// hash index it remembers the channel of each run of the last batch at the
// run's place: a source sends the same channels in the same order batch
// after batch, so the intake finds a run's channel in a list it walks front
// to back, and can have the channels of the next runs loaded from memory
// while it stores this one. The index borrows the channels. Not
// thread-safe: the module's global lock guards it.
class ChannelIndex {
 public:
  // Adds a channel whose identifier is not in the index.
  void Add(ChannelID id, CChannel* channel);
  // Removes the channel of `id`, if any; before it is destroyed.
  void Remove(ChannelID id);
  // Removes every channel.
  void Clear();

  // The channel of `id`, or null.
  CChannel* Find(ChannelID id) const;
  // The same for the run at place `k` of a batch (places counted from 0);
  // remembered for the run at that place in the next batch.
  CChannel* FindRun(size_t k, ChannelID id);
  // Called as the intake begins the run at place `k`: asks for what it will
  // read of the channels the next two places had in the last batch to be
  // loaded from memory (the ring's end of place k + 1, the channel itself of
  // place k + 2). A hint only: it changes nothing.
  void PrefetchAfter(size_t k) const;

 private:
  std::unordered_map<ChannelID, CChannel*> by_id_;
  // The last batch's runs in order, with their channels (null: none).
  std::vector<std::pair<ChannelID, CChannel*>> runs_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_CHANNEL_INDEX_H_
