// Trip handling of CExeModule: the sources report trip definitions and
// activations, the server keeps them per channel and passes activations on
// to the log rules, the sinks and the peer PCs. The server never evaluates a
// trip itself.

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/exe_module.h"
#include "server/core/delivery/item_merge.h"
#include "server/core/logging/log_activator.h"
#include "server/core/delivery/sink.h"

namespace mv {
namespace {

constexpr int kTripsToPeersPriority = 1;

}  // namespace

void CExeModule::NewTrips(std::vector<TripEvent> events, bool to_peers) {
  if (events.empty()) return;
  MutexLock lock(lock_);
  // The log rules see the events as the source reported them, before the
  // sinks' order is made.
  if (log_activator_ != nullptr) log_activator_->OnTrips(events);
  SortTripEvents(&events);
  for (size_t begin = 0; begin < events.size();) {
    size_t end = begin;
    while (end < events.size() && events[end].id == events[begin].id) ++end;
    if (CChannel* channel = Find(events[begin].id)) {
      channel->trips().UpdateTripStates(std::span(events).subspan(begin, end - begin));
    }
    begin = end;
  }
  const bool to_links = to_peers && Sharing() && peers_->HasLinks();
  bool any_sink = false;
  for (const CSink* s : sinks_) any_sink = any_sink || (s->mask() & dsskTrips) != 0;
  if (!any_sink && !to_links) return;

  TripEventsItem item;
  item.events = std::move(events);
  const Payload payload = EncodeTripEvents(item);
  // Trips are never filtered by a sink's selected channels: an alarm of any
  // channel matters to every trip display.
  PostToSinks(dsskTrips, ItemKind::kTripEvents, payload, /*high=*/false);
  if (to_links) peers_->PostToLinks(ItemKind::kTripEvents, payload, kTripsToPeersPriority);
}

void CExeModule::SetTripInformation(std::span<const TripDefinitionEntry> entries, bool to_peers) {
  if (entries.empty()) return;
  MutexLock lock(lock_);
  for (size_t begin = 0; begin < entries.size();) {
    size_t end = begin;
    while (end < entries.size() && entries[end].id == entries[begin].id) ++end;
    const ChannelID id = entries[begin].id;
    if (CChannel* channel = Find(id)) {
      channel->trips().Define(entries.subspan(begin, end - begin));
      const ChannelID ids[] = {id};
      PostToSinks(dsskChannelChanges, ItemKind::kTripDefinitionsChanged, EncodeChannelIdList(ids),
                  /*high=*/false);
    }
    begin = end;
  }
  if (to_peers && Sharing() && peers_->HasLinks()) {
    TripDefinitionsItem item;
    item.entries.assign(entries.begin(), entries.end());
    peers_->PostToLinks(ItemKind::kTripDefinitions, EncodeTripDefinitions(item),
                        kTripsToPeersPriority);
  }
}

bool CExeModule::GetTripInformation(ChannelID id, size_t count, std::vector<TripInfo>* out) const {
  out->assign(count, TripInfo{});
  MutexLock lock(lock_);
  const CChannel* channel = Find(id);
  if (channel == nullptr) return false;
  const size_t known = std::min<size_t>(count, kTripsPerChannel);
  for (size_t n = 0; n < known; ++n) (*out)[n] = channel->trips().Info(static_cast<int>(n));
  return true;
}

std::vector<TripListEntry> CExeModule::GetTripList() const {
  MutexLock lock(lock_);
  std::vector<TripListEntry> list;
  for (const auto& [id, channel] : channels_) {
    for (int n = 0; n < kTripsPerChannel; ++n) {
      if (channel->trips().record(n).type == 0) continue;
      list.push_back(TripListEntry{id, static_cast<int16_t>(n), channel->trips().Info(n)});
    }
  }
  return list;
}

uint8_t CExeModule::IsTripActive(ChannelID id, int trip_number) const {
  MutexLock lock(lock_);
  const CChannel* channel = Find(id);
  return channel == nullptr ? 0 : channel->trips().State(trip_number);
}

}  // namespace mv
