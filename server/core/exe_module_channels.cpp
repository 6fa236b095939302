// The channel store of CExeModule: definition, naming, removal, lookups and
// the announcements every change sends to sinks, virtual channels and peers.

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/base/channel_names.h"
#include "server/core/exe_module.h"
#include "server/core/delivery/sink.h"

namespace mv {
namespace {

// Both limits are inclusive: 30 and -30 are kept, while 31 and -31 become kNoExponent.
constexpr int16_t kMaxExponent = 30;
constexpr int kChannelConfigPriority = 1;

bool ValidDataType(EDataTypes type) { return type >= 0 && type < kDataTypeCount; }

int16_t NormalisedExponent(int16_t exponent) {
  return exponent > kMaxExponent || exponent < -kMaxExponent ? kNoExponent : exponent;
}

}  // namespace

// Builds "Server.Slot." while sharing with a usable own entry in remote_server_names, otherwise
// "Slot.", or nothing when full names are off. Index 0 is never used as an own entry, and an index
// past the end of the list drops the server part instead of reading beyond it.
std::string CExeModule::NamePrefix(ChannelID id) const {
  if (!settings_.full_var_names) return {};
  std::string prefix;
  const uint32_t own = settings_.computer_id;
  if (Sharing() && own >= 1 && own < settings_.remote_server_names.size()) {
    prefix += ShortSourceName(settings_.remote_server_names[own]);
    prefix += '.';
  }
  prefix += ShortSourceName(slots_.ReservedName(static_cast<int>(SourceSlotOf(id))));
  prefix += '.';
  return prefix;
}

// Without a prefix the bare name is compared ignoring case; with one, the full name must match
// exactly. Passing `self` lets a channel be defined again under the name it already holds.
bool CExeModule::NameTaken(const std::string& prefix, const std::string& name,
                           ChannelID self) const {
  return prefix.empty() ? names_.TakenIgnoringCase(name, self)
                        : names_.TakenExactly(prefix + name, self);
}

HRESULT CExeModule::AddChannel(const ChannelDefinition& definition, bool unique_name, bool from_client,
                               std::string* final_name) {
  if (!ValidDataType(definition.data_type)) return E_INVALIDARG;
  PendingDescriptions descriptions;
  {
    MutexLock lock(lock_);
    const std::string prefix = NamePrefix(definition.id);
    ChannelDefinition def = definition;
    // An empty name is not counted up, so several channels may have one. def.name stays without
    // its prefix until the loop and the report in final_name are done, because NameTaken adds the
    // prefix itself.
    if (unique_name && !def.name.empty()) {
      while (NameTaken(prefix, def.name, def.id)) def.name = MakeUniqueChannelName(def.name);
    }
    if (final_name != nullptr) *final_name = def.name;
    def.name = prefix + def.name;
    DefineChannel(def, /*fill_from_archive=*/from_client, &descriptions);
    // Find cannot return null here, since DefineChannel has just stored or updated this
    // identifier. The peers get the definition as the channel holds it, not as the client passed
    // it.
    if (from_client && Sharing()) SendChannelConfigToPeers(*Find(def.id));
  }
  WriteDescriptions(descriptions);
  return S_OK;
}

HRESULT CExeModule::AddChannelWithFormat(const std::vector<ChannelDefinition>& definitions,
                                         bool full_set, bool local, ChannelID full_set_prefix) {
  // All types are checked before the first change, so one bad entry cannot leave the list half
  // applied.
  for (const ChannelDefinition& d : definitions) {
    if (!ValidDataType(d.data_type)) return E_INVALIDARG;
  }
  PendingDescriptions descriptions;
  {
    MutexLock lock(lock_);
    if (full_set) {
      // The computer part of the first identifier speaks for the whole list. An empty list has no
      // identifier to take it from, so full_set_prefix decides, and then every channel of that PC
      // goes.
      const uint32_t pc = ComputerIdOf(definitions.empty() ? full_set_prefix : definitions[0].id);
      // Mark and sweep: the PC's channels are marked stale, the listed ones are defined again, and
      // those still marked are removed. This needs a redefined channel to come out unmarked.
      for (auto& [id, channel] : channels_) {
        if (ComputerIdOf(id) == pc) channel->set_stale(true);
      }
    }
    for (const ChannelDefinition& d : definitions) {
      DefineChannel(d, /*fill_from_archive=*/local, &descriptions);
    }
    if (full_set) {
      // The identifiers are collected first because EraseChannel erases from channels_, which
      // would invalidate the iterator of a loop running over it.
      std::vector<ChannelID> stale;
      for (const auto& [id, channel] : channels_) {
        if (channel->stale()) stale.push_back(id);
      }
      // A channel that left the peer's list is gone like any removed channel:
      // sinks and the virtual channels must hear of it.
      for (ChannelID id : stale) EraseChannel(id);
    }
    if (local && Sharing() && peers_->HasLinks()) {
      ChannelDefinitionsItem item;
      for (const ChannelDefinition& d : definitions) {
        // Links receive the definitions as stored, with exponents already normalised.
        if (const CChannel* c = Find(d.id)) item.definitions.push_back(c->definition());
      }
      item.empty_list_prefix = full_set_prefix;
      peers_->PostToLinks(ItemKind::kChannelDefinitions, EncodeChannelDefinitions(item),
                          kChannelConfigPriority);
    }
  }
  WriteDescriptions(descriptions);
  return S_OK;
}

// Only channels of this computer are archived; those of other PCs are stored without registration,
// refill or description file. Expects a valid data type, which both callers check beforehand.
void CExeModule::DefineChannel(const ChannelDefinition& definition, bool fill_from_archive,
                               PendingDescriptions* descriptions) {
  ChannelDefinition def = definition;
  def.exponent = NormalisedExponent(def.exponent);
  const bool archived = IsOwn(def.id);
  if (CChannel* existing = Find(def.id)) {
    // A copy, because Redefine may replace the name and the index entry must be removed under the
    // old one.
    const std::string old_name = existing->name();
    existing->Redefine(def, archived);
    if (existing->name() != old_name) {
      names_.Remove(def.id, old_name);
      names_.Add(def.id, existing->name());
    }
    // Registered again because the definition may have brought another data type or other archive
    // parameters.
    if (archived) RegisterWithArchive(*existing);
  } else {
    auto channel = std::make_unique<CChannel>(def, archived, settings_.archive_directory);
    if (archived) {
      RegisterWithArchive(*channel);
      if (fill_from_archive && archive_ != nullptr) {
        const std::vector<ValueRecord> latest = archive_->ReadLatest(
            def.id, def.data_type, static_cast<int>(CChannel::kMaxRingCapacity));
        channel->FillFromArchive(latest);
      }
    }
    // The indexes are filled while `channel` still owns the object, as the move into channels_
    // empties it. The raw pointer in by_id_ stays valid, since the move passes on ownership and
    // not the object. The activator is told last, so that the channel can already be found if it
    // calls back.
    names_.Add(def.id, channel->name());
    by_id_.Add(def.id, channel.get());
    channels_.emplace(def.id, std::move(channel));
    // A logging group may have named the channel before its source added it.
    if (archived && log_activator_ != nullptr) log_activator_->ChannelAppeared(def.id);
  }
  // Looked up again because `channel` and `existing` are out of scope here; this serves both
  // branches.
  TakeDescriptionIfChanged(*Find(def.id), descriptions);
  AnnounceChannelChange(def.id);
}

void CExeModule::TakeDescriptionIfChanged(CChannel& channel, PendingDescriptions* descriptions) {
  if (archive_ == nullptr || !channel.archived() || !channel.description_changed()) return;
  // Counting up first makes 1 the lowest ticket, above the 0 that written_descriptions_ holds for
  // a channel with nothing written. The changed flag stays set until a write succeeds, so a failed
  // one is taken again with the next definition.
  channel.set_description_ticket(++description_tickets_);
  descriptions->push_back(
      PendingDescription{channel.id(), channel.definition(), channel.description_ticket()});
}

// The mutex is held across the disk write, so check, write and ticket update form one step. If
// ticket 6 was written first, a late ticket 5 returns true without touching the file. archive_
// needs no null check, as descriptions are only taken when there is an archive.
bool CExeModule::WriteDescription(const PendingDescription& d) {
  MutexLock lock(description_mutex_);
  uint64_t& written = written_descriptions_[d.id];
  if (d.ticket <= written) return true;  // a newer definition is on disk already
  if (!archive_->WriteDescription(d.id, d.definition)) return false;
  // Recorded only after success, so a failed write does not block a later attempt.
  written = d.ticket;
  return true;
}

void CExeModule::WriteDescriptions(const PendingDescriptions& descriptions) {
  if (descriptions.empty()) return;
  std::vector<const PendingDescription*> written;
  for (const PendingDescription& d : descriptions) {
    if (WriteDescription(d)) written.push_back(&d);
  }
  if (written.empty()) return;
  // By now description_mutex_ is released again, which matters because the global lock must not be
  // taken inside it.
  MutexLock lock(lock_);
  for (const PendingDescription* d : written) {
    // The channel may have been removed while the lock was free, so it is looked up anew.
    CChannel* channel = Find(d->id);
    // A channel defined again meanwhile keeps its flag for its newer ticket.
    if (channel != nullptr && channel->description_ticket() == d->ticket) {
      channel->clear_description_changed();
    }
  }
}

// The global lock is held from taking to clearing, so no other thread can redefine the channel in
// between and the ticket needs no second check.
void CExeModule::WriteDescriptionIfChanged(CChannel& channel) {
  PendingDescriptions descriptions;
  TakeDescriptionIfChanged(channel, &descriptions);
  if (!descriptions.empty() && WriteDescription(descriptions.front())) {
    channel.clear_description_changed();
  }
}

void CExeModule::RegisterWithArchive(CChannel& channel) {
  if (archive_ == nullptr) return;
  // The flag is required by the call but not used here; SetArchiveDirectory is the caller that
  // carries it from channel to channel.
  bool changed = false;
  const FileTime last = archive_->RegisterChannel(channel.id(), channel.data_type(),
                                                  channel.archive_params(), &changed);
  channel.set_last_archived_time(last);
}

// Sinks get only the identifier, for additions, changes and removals alike; a lookup then tells
// whether the channel still exists.
void CExeModule::AnnounceChannelChange(ChannelID id) {
  const ChannelID ids[] = {id};
  PostToSinks(dsskChannelChanges, ItemKind::kChannelsChanged, EncodeChannelIdList(ids),
              /*high=*/false);
  vchannels_->OnChannelChanged(id);
}

void CExeModule::SendChannelConfigToPeers(const CChannel& channel) {
  // Saves the encoding when nobody would receive it.
  if (!peers_->HasLinks()) return;
  ChannelDefinitionsItem item;
  item.definitions.push_back(channel.definition());
  peers_->PostToLinks(ItemKind::kChannelDefinitions, EncodeChannelDefinitions(item),
                      kChannelConfigPriority);
}

bool CExeModule::EraseChannel(ChannelID id) {
  auto it = channels_.find(id);
  if (it == channels_.end()) return false;
  ArchiveContext ctx = MakeArchiveContext();
  // The ring goes with the channel, so its values must be written before the erase. The alarm
  // state and the name are read before it for the same reason.
  it->second->FlushAll(ctx);
  const bool counted = it->second->alarm_counted();
  names_.Remove(id, it->second->name());
  by_id_.Remove(id);
  channels_.erase(it);
  // A channel that is gone no longer fails: it leaves the file alarm.
  if (counted && file_alarms_ > 0 && --file_alarms_ == 0) {
    PostAlarmStatus(dsalFileIO, false, id);
  }
  AnnounceChannelChange(id);
  return true;
}

void CExeModule::RemoveChannel(ChannelID id, bool forward) {
  RemoveChannels(std::span<const ChannelID>(&id, 1), forward);
}

void CExeModule::RemoveChannels(std::span<const ChannelID> ids, bool forward) {
  MutexLock lock(lock_);
  for (ChannelID id : ids) EraseChannel(id);
  if (forward && Sharing() && !ids.empty()) {
    // The whole list is forwarded, including identifiers unknown here, which a peer may still
    // hold.
    peers_->PostToLinks(ItemKind::kChannelsRemoved, EncodeChannelIdList(ids),
                        kChannelConfigPriority);
  }
  // Posted once after all removals, so values written by the flushes go out together.
  PostArchivedValues();
}

void CExeModule::RemoveAllChannels() {
  MutexLock lock(lock_);
  ArchiveContext ctx = MakeArchiveContext();
  for (auto& [id, channel] : channels_) channel->FlushAll(ctx);
  // Cleared before channels_, because it holds raw pointers to the objects destroyed there.
  by_id_.Clear();
  channels_.clear();
  names_.Clear();
  PostArchivedValues();
}

void CExeModule::SetChannelDescription(ChannelID id, const std::string& description) {
  PendingDescriptions descriptions;
  {
    MutexLock lock(lock_);
    CChannel* channel = Find(id);
    if (channel != nullptr) {
      channel->SetDescription(description);
      TakeDescriptionIfChanged(*channel, &descriptions);
    }
    AnnounceChannelChange(id);
    if (channel != nullptr && Sharing()) SendChannelConfigToPeers(*channel);
  }
  WriteDescriptions(descriptions);
}

bool CExeModule::GetChannelDefinition(ChannelID id, ChannelDefinition* out) const {
  MutexLock lock(lock_);
  const CChannel* c = Find(id);
  if (c == nullptr) return false;
  *out = c->definition();
  return true;
}

std::vector<ChannelID> CExeModule::GetChannelIDs(size_t n) const {
  MutexLock lock(lock_);
  std::vector<ChannelID> ids;
  // Bounded by the channel count, so a huge n does not reserve memory for nothing.
  ids.reserve(std::min(n, channels_.size()));
  for (const auto& [id, channel] : channels_) {
    if (ids.size() >= n) break;
    ids.push_back(id);
  }
  return ids;
}

size_t CExeModule::ChannelCount() const {
  MutexLock lock(lock_);
  return channels_.size();
}

std::vector<std::pair<ChannelID, std::string>> CExeModule::GetPossibleRosetteInputs(
    size_t n) const {
  MutexLock lock(lock_);
  std::vector<std::pair<ChannelID, std::string>> out;
  for (const auto& [id, channel] : channels_) {
    // The limit counts matches, not channels examined.
    if (out.size() >= n) break;
    if (channel->units() == "m/m" && !vchannels_->IsRosetteChannel(id)) {
      out.emplace_back(id, channel->name());
    }
  }
  return out;
}

}  // namespace mv
