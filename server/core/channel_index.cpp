#include "server/core/channel_index.h"

#include "server/core/channel.h"

namespace mv {

void ChannelIndex::Add(ChannelID id, CChannel* channel) {
  by_id_.emplace(id, channel);
  // A run remembered without a channel may have this one now.
  runs_.clear();
}

void ChannelIndex::Remove(ChannelID id) {
  // The remembered runs must not point at a channel that is gone.
  if (by_id_.erase(id) != 0) runs_.clear();
}

void ChannelIndex::Clear() {
  by_id_.clear();
  runs_.clear();
}

CChannel* ChannelIndex::Find(ChannelID id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

CChannel* ChannelIndex::FindRun(size_t k, ChannelID id) {
  if (k < runs_.size() && runs_[k].first == id) return runs_[k].second;
  CChannel* channel = Find(id);
  if (k < runs_.size()) {
    runs_[k] = {id, channel};
  } else if (k == runs_.size()) {
    runs_.emplace_back(id, channel);
  }
  return channel;
}

void ChannelIndex::PrefetchAfter(size_t k) const {
  // The channel of k + 1 was asked for at the run before, so reading it to
  // find its ring does not wait for memory.
  if (k + 1 < runs_.size() && runs_[k + 1].second != nullptr) runs_[k + 1].second->PrefetchRingEnd();
  if (k + 2 < runs_.size() && runs_[k + 2].second != nullptr) runs_[k + 2].second->PrefetchMembers();
}

}  // namespace mv
