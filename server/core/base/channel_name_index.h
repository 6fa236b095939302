#ifndef MV_SERVER_CORE_BASE_CHANNEL_NAME_INDEX_H_
#define MV_SERVER_CORE_BASE_CHANNEL_NAME_INDEX_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/channel_id.h"

namespace mv {

// The stored names of the server's channels, for the unique-name rule: whether
// a name is taken by another channel is one lookup instead of a walk over
// every channel, so adding n channels with unique names costs n lookups.
// The owner adds each channel's stored name when the channel appears or is
// renamed and removes it when the channel goes or is renamed. Not
// thread-safe: the owner's lock guards it.
class ChannelNameIndex {
 public:
  void Add(ChannelID id, const std::string& name);
  // Removes the entry of `id` under `name`; nothing when there is none.
  void Remove(ChannelID id, const std::string& name);
  void Clear() { by_folded_.clear(); }

  // Whether a channel other than `self` has `name`, ignoring the case of
  // ASCII letters (as EqualsNoCase does).
  bool TakenIgnoringCase(std::string_view name, ChannelID self) const;
  // Whether a channel other than `self` has exactly `name`.
  bool TakenExactly(std::string_view name, ChannelID self) const;

 private:
  using Entries = std::vector<std::pair<ChannelID, std::string>>;
  // Lower-cased name -> the channels with a name that folds to it.
  std::unordered_map<std::string, Entries> by_folded_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_CHANNEL_NAME_INDEX_H_
