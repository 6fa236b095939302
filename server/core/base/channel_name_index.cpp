/*
 * Groups channel names by their lower-cased form, so both the exact and the case-blind test look
 * at one group only. Each entry keeps the id and the original spelling, which lets a channel be
 * told apart from others sharing its name.
 */
#include "server/core/base/channel_name_index.h"

#include <algorithm>

namespace mv {
namespace {

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    // Bytes outside A to Z stay as they are, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

void ChannelNameIndex::Add(ChannelID id, const std::string& name) {
  by_folded_[Folded(name)].emplace_back(id, name);
}

void ChannelNameIndex::Remove(ChannelID id, const std::string& name) {
  auto it = by_folded_.find(Folded(name));
  if (it == by_folded_.end()) return;
  Entries& entries = it->second;
  // Id and exact spelling must both match, so a rename has to remove the old name as it was added.
  auto entry = std::find(entries.begin(), entries.end(), std::make_pair(id, name));
  if (entry != entries.end()) entries.erase(entry);
  if (entries.empty()) by_folded_.erase(it);
}

bool ChannelNameIndex::TakenIgnoringCase(std::string_view name, ChannelID self) const {
  auto it = by_folded_.find(Folded(name));
  if (it == by_folded_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const auto& entry) { return entry.first != self; });
}

bool ChannelNameIndex::TakenExactly(std::string_view name, ChannelID self) const {
  // Equal names fold alike, so no other group can hold a match.
  auto it = by_folded_.find(Folded(name));
  if (it == by_folded_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& entry) {
    return entry.first != self && entry.second == name;
  });
}

}  // namespace mv
