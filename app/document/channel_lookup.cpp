// Channel lookup of the document: identifier decoding, the channel cache,
// names, counts and the list of all identifiers.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/document/settings.h"

namespace mv {

// Asks the families in lookup order, not document order, and the first one that locates the
// identifier wins. When none does, a fresh address is returned instead of `where`, so nothing a
// declining family wrote there can leak out; GetChannelByID takes kind 0 as not found.
ChannelAddress clsSettings::GetDeviceSlotChannelNrByID(int32_t id) const {
  ChannelAddress where;
  for (const DeviceFamily* family : families().InLookupOrder()) {
    if (family->Locate(*this, id, &where)) return where;
  }
  return ChannelAddress{};
}

const void* clsSettings::OwnerOf(int32_t kind, int16_t device) const {
  const DeviceFamily* family = families().Find(kind);
  return family != nullptr ? family->Owner(*this, device) : nullptr;
}

ChannelPtr clsSettings::FetchChannel(int32_t id, const ChannelAddress& where) const {
  const DeviceFamily* family = families().Find(where.kind);
  return family != nullptr ? family->Fetch(*this, id, where) : nullptr;
}

bool clsSettings::DeviceOwnsChannels(int32_t kind) const {
  const DeviceFamily* family = families().Find(kind);
  return family != nullptr && family->DeviceOwnsChannels();
}

// An entry holds only while its device place still has the very owner recorded when it was cached.
// A null owner counts as stale even when both sides are null, and the family is asked about the
// channel only after the owners match.
bool clsSettings::CacheEntryCurrent(int32_t id, const CacheEntry& entry) const {
  if (OwnerOf(entry.kind, entry.device) != entry.owner || entry.owner == nullptr) return false;
  const DeviceFamily* family = families().Find(entry.kind);
  return family != nullptr && family->CachedChannelCurrent(*this, id, entry.channel);
}

void clsSettings::EvictStaleChannels() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const CacheEntry& entry = it->second;
    bool current = CacheEntryCurrent(it->first, entry);
    const DeviceFamily* family = families().Find(entry.kind);
    if (current && family != nullptr && family->ModulesTakeChannels()) {
      // A module removed from a device that stays takes its channels along.
      const ChannelAddress where = GetDeviceSlotChannelNrByID(it->first);
      current = where.kind == entry.kind && where.device == entry.device;
    }
    if (current) {
      ++it;
      continue;
    }
    // Both values are taken out before the erase, because `entry` refers into the element that
    // erase destroys.
    const ChannelPtr channel = entry.channel;
    const bool owned = DeviceOwnsChannels(entry.kind);
    it = cache_.erase(it);
    // Channels a device owns were told by their device already.
    if (channel && !owned) channel->KillMe();
  }
}

void clsSettings::ClearChannelCache() {
  // The map is emptied before the first KillMe, so code reached from there finds no old entries
  // and cannot disturb this loop over the local map. The clear() is needed because a moved-from
  // map is only promised to be valid, not empty.
  auto old = std::move(cache_);
  cache_.clear();
  for (auto& [id, entry] : old) {
    if (entry.channel && !DeviceOwnsChannels(entry.kind)) entry.channel->KillMe();
  }
}

void clsSettings::ForgetChannel(int32_t id) { cache_.erase(id); }

ChannelPtr clsSettings::GetChannelByID(int32_t id) {
  const auto cached = cache_.find(id);
  if (cached != cache_.end()) {
    if (CacheEntryCurrent(id, cached->second)) return cached->second.channel;
    const ChannelPtr stale = cached->second.channel;
    const bool owned = DeviceOwnsChannels(cached->second.kind);
    cache_.erase(cached);
    if (stale && !owned) stale->KillMe();
  }
  // A stale entry falls through to here, so its identifier is decoded again and may now lead to
  // another device.
  const ChannelAddress where = GetDeviceSlotChannelNrByID(id);
  if (where.kind == 0) return nullptr;
  ChannelPtr channel = FetchChannel(id, where);
  if (!channel) return nullptr;
  // Failed lookups are not cached and are repeated on the next call. The owner stored here is what
  // CacheEntryCurrent compares later.
  cache_[id] = CacheEntry{channel, where.kind, where.device, OwnerOf(where.kind, where.device)};
  return channel;
}

int32_t clsSettings::GetChannelByName(const std::string& name) {
  for (const DeviceFamily* family : families().All()) {
    const int32_t id = family->ChannelByName(*this, name);
    if (id != -1) return id;
  }
  return -1;
}

int32_t clsSettings::TotalChannelCount() {
  int64_t total = 0;
  for (const DeviceFamily* family : families().All()) total += family->ChannelCount(*this);
  // Summed in 64 bits and capped at 2147483646, so that even the count plus the closing 0 of
  // GetAllChannelIDs stays within int32_t.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - 1));
}

int32_t clsSettings::GetAllChannelIDs(std::vector<int32_t>* ids) {
  const int32_t n = TotalChannelCount();
  ids->clear();
  ids->reserve(static_cast<size_t>(n) + 1);
  for (const DeviceFamily* family : families().All()) family->AppendChannelIDs(*this, ids);
  // Taken before the padding, so the result counts real identifiers only. With 3 promised and 2
  // written, the list grows to max(2, 3) + 1 = 4 entries and 2 is returned.
  const auto written = static_cast<int32_t>(ids->size());
  // The list always ends with one 0 beyond the identifiers (and is at least
  // as long as the count promised).
  ids->resize(static_cast<size_t>(std::max(written, n)) + 1, 0);
  return written;
}

}  // namespace mv
