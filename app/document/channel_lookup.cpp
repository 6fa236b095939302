// Channel lookup of the document: identifier decoding, the channel cache,
// names, counts and the list of all identifiers.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document/virtual_channel.h"
#include "common/device_kind.h"

namespace mv {
namespace {

constexpr uint32_t kSourceMask = 0xFF000000u;

bool OwnSource(int32_t id) {
  return (static_cast<uint32_t>(id) & kSourceMask) ==
         (static_cast<uint32_t>(Program().source_id) & kSourceMask);
}

}  // namespace

ChannelAddress clsSettings::GetDeviceSlotChannelNrByID(int32_t id) const {
  ChannelAddress where;
  const auto bits = static_cast<uint32_t>(id);
  if (OwnSource(id)) {
    where.device = static_cast<int16_t>((bits & 0xFF000u) >> 12);
    const LoggerPtr logger = intDevs(where.device);
    if (!logger) {
      where.device = -1;
      return where;
    }
    where.slot = static_cast<int16_t>((bits & 0xFC0u) >> 6);
    where.channel = static_cast<int16_t>(bits & 63u);
    const SlotPtr slot = logger->Slots(where.slot);
    const ChannelPtr channel = slot ? slot->channels(where.channel) : nullptr;
    if (!channel || channel->id() != id) {
      where.device = -1;
      return where;
    }
    where.kind = kDeviceKindLogger;
    return where;
  }
  if (vchannels_ &&
      (bits & kSourceMask) == (static_cast<uint32_t>(vchannels_->SourcePart()) & kSourceMask)) {
    const int16_t index = vchannels_->ChannelIndex(id);
    if (index >= 0) {
      where.kind = kDeviceKindVirtualGroup;
      where.channel = index;
    }
    return where;
  }
  for (int16_t i = 0; i < nodrex_count_; ++i) {
    if (!nodrexs_[i]) continue;
    ChannelLocation at;
    if (nodrexs_[i]->FindChannel(id, &at)) {
      where.kind = kDeviceKindBusNetwork;
      where.device = i;
      where.port = at.port;
      where.slot = at.address;
      where.channel = at.channel;
      return where;
    }
  }
  for (int16_t i = 0; i < tr5120_count_; ++i) {
    if (!tr5120s_[i]) continue;
    ChannelLocation at;
    if (tr5120s_[i]->FindChannel(id, &at)) {
      where.kind = kDeviceKindMeasuringSystem;
      where.device = i;
      where.port = at.port;
      where.slot = at.address;
      where.channel = MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
      return where;
    }
  }
  for (int16_t i = 0; i < gantner_count_; ++i) {
    if (!gantners_[i]) continue;
    const int16_t index = gantners_[i]->ChannelIndex(id);
    if (index >= 0) {
      where.kind = kDeviceKindGantnerNetwork;
      where.device = i;
      where.channel = index;
      return where;
    }
  }
  for (int16_t i = 0; i < egate_count_; ++i) {
    if (!egates_[i]) continue;
    const int16_t index = egates_[i]->ChannelIndex(id);
    if (index >= 0) {
      where.kind = kDeviceKindEGate;
      where.device = i;
      where.channel = index;
      return where;
    }
  }
  return where;
}

const void* clsSettings::OwnerOf(int32_t kind, int16_t device) const {
  switch (kind) {
    case kDeviceKindLogger:
      return intDevs(device).get();
    case kDeviceKindBusNetwork:
      return Nodrexs(device).get();
    case kDeviceKindGantnerNetwork:
      return Gantners(device).get();
    case kDeviceKindVirtualGroup:
      return vchannels_.get();
    case kDeviceKindEGate:
      return EGates(device).get();
    case kDeviceKindMeasuringSystem:
      return TR5120s(device).get();
    default:
      return nullptr;
  }
}

ChannelPtr clsSettings::FetchChannel(int32_t id, const ChannelAddress& where) const {
  switch (where.kind) {
    case kDeviceKindLogger: {
      const LoggerPtr logger = intDevs(where.device);
      const SlotPtr slot = logger ? logger->Slots(where.slot) : nullptr;
      return slot ? slot->channels(where.channel) : nullptr;
    }
    case kDeviceKindBusNetwork: {
      const auto device = Nodrexs(where.device);
      return device ? device->GetChannelByID(id) : nullptr;
    }
    case kDeviceKindGantnerNetwork: {
      const auto device = Gantners(where.device);
      return device ? device->GetChannelByID(id) : nullptr;
    }
    case kDeviceKindVirtualGroup:
      return vchannels_ ? MakeVirtualChannel(vchannels_, id) : nullptr;
    case kDeviceKindEGate: {
      const auto device = EGates(where.device);
      return device ? device->GetChannelByID(id) : nullptr;
    }
    case kDeviceKindMeasuringSystem: {
      const auto device = TR5120s(where.device);
      return device ? device->GetChannelByID(id) : nullptr;
    }
    default:
      return nullptr;
  }
}

bool clsSettings::CacheEntryCurrent(int32_t id, const CacheEntry& entry) const {
  if (OwnerOf(entry.kind, entry.device) != entry.owner || entry.owner == nullptr) return false;
  switch (entry.kind) {
    case kDeviceKindLogger: {
      // The card in a slot may have been replaced since: only the object in
      // the slot now is current.
      const ChannelAddress where = GetDeviceSlotChannelNrByID(id);
      return where.kind == kDeviceKindLogger && FetchChannel(id, where) == entry.channel;
    }
    case kDeviceKindVirtualGroup:
      return vchannels_->ChannelIndex(id) >= 0;
    default:
      return true;
  }
}

void clsSettings::EvictStaleChannels() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const CacheEntry& entry = it->second;
    bool current = CacheEntryCurrent(it->first, entry);
    if (current && entry.kind != kDeviceKindLogger && entry.kind != kDeviceKindVirtualGroup) {
      // A module removed from a device that stays takes its channels along.
      const ChannelAddress where = GetDeviceSlotChannelNrByID(it->first);
      current = where.kind == entry.kind && where.device == entry.device;
    }
    if (current) {
      ++it;
      continue;
    }
    const ChannelPtr channel = entry.channel;
    const bool card_channel = entry.kind == kDeviceKindLogger;
    it = cache_.erase(it);
    // Card channels were told by their slot already.
    if (channel && !card_channel) channel->KillMe();
  }
}

void clsSettings::ClearChannelCache() {
  auto old = std::move(cache_);
  cache_.clear();
  for (auto& [id, entry] : old) {
    if (entry.channel && entry.kind != kDeviceKindLogger) entry.channel->KillMe();
  }
}

void clsSettings::ForgetChannel(int32_t id) { cache_.erase(id); }

ChannelPtr clsSettings::GetChannelByID(int32_t id) {
  const auto cached = cache_.find(id);
  if (cached != cache_.end()) {
    if (CacheEntryCurrent(id, cached->second)) return cached->second.channel;
    const ChannelPtr stale = cached->second.channel;
    const bool card_channel = cached->second.kind == kDeviceKindLogger;
    cache_.erase(cached);
    if (stale && !card_channel) stale->KillMe();
  }
  const ChannelAddress where = GetDeviceSlotChannelNrByID(id);
  if (where.kind == 0) return nullptr;
  ChannelPtr channel = FetchChannel(id, where);
  if (!channel) return nullptr;
  cache_[id] = CacheEntry{channel, where.kind, where.device, OwnerOf(where.kind, where.device)};
  return channel;
}

int32_t clsSettings::GetChannelByName(const std::string& name) {
  for (int i = 0; i <= MaxAddress && i < kMaxLoggers; ++i) {
    if (!loggers_[i]) continue;
    const int32_t id = loggers_[i]->GetChannelByName(name);
    if (id != -1) return id;
  }
  auto ask = [&name](const auto& table, int16_t count) -> int32_t {
    for (int16_t i = 0; i < count; ++i) {
      if (!table[i]) continue;
      const int32_t id = table[i]->GetChannelByName(name);
      if (id != -1) return id;
    }
    return -1;
  };
  int32_t id = ask(nodrexs_, nodrex_count_);
  if (id == -1) id = ask(tr5120s_, tr5120_count_);
  if (id == -1) id = ask(gantners_, gantner_count_);
  if (id == -1) id = ask(egates_, egate_count_);
  if (id != -1) return id;
  VChannelControl& control = VChn();
  const int32_t count = control.ChannelCount();
  for (int32_t i = 1; i <= count; ++i) {
    if (control.Name(i) == name) return control.ChannelId(i);
  }
  return -1;
}

int32_t clsSettings::TotalChannelCount() {
  int64_t total = 0;
  for (int i = 0; i < kMaxLoggers; ++i) {
    const LoggerPtr& logger = loggers_[i];
    if (!logger) continue;
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      if (slot) total += slot->ChannelCount();
    }
  }
  auto add = [&total](const auto& table, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
      if (table[i]) total += std::max<int32_t>(0, table[i]->TotalChannelCount());
    }
  };
  add(nodrexs_, nodrex_count_);
  add(tr5120s_, tr5120_count_);
  add(gantners_, gantner_count_);
  add(egates_, egate_count_);
  total += std::max<int32_t>(0, VChn().ChannelCount());
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - 1));
}

int32_t clsSettings::GetAllChannelIDs(std::vector<int32_t>* ids) {
  const int32_t n = TotalChannelCount();
  ids->clear();
  ids->reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i < kMaxLoggers; ++i) {
    if (loggers_[i]) loggers_[i]->GetAllChannelIDs(ids);
  }
  auto append = [ids](const auto& table, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
      if (table[i]) table[i]->GetAllChannelIDs(ids);
    }
  };
  append(nodrexs_, nodrex_count_);
  append(tr5120s_, tr5120_count_);
  append(gantners_, gantner_count_);
  append(egates_, egate_count_);
  VChannelControl& control = VChn();
  const int32_t count = control.ChannelCount();
  for (int32_t i = 1; i <= count; ++i) ids->push_back(control.ChannelId(i));
  const auto written = static_cast<int32_t>(ids->size());
  // The list always ends with one 0 beyond the identifiers (and is at least
  // as long as the count promised).
  ids->resize(static_cast<size_t>(std::max(written, n)) + 1, 0);
  return written;
}

}  // namespace mv
