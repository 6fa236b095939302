/*
 * Keeps the server's settings, channels and sinks under one lock, and passes status changes and
 * archived values to the sinks. Status posts encode their item once and hand the same payload to
 * each sink whose mask has the matching bit. Archived values take two steps: QueueArchivedValues
 * gathers runs once collection is enabled, and PostArchivedValues sends them and empties the
 * queue.
 */
#include "server/core/exe_module.h"

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/delivery/sink.h"

namespace mv {

// A null port is replaced by a null object held in this module, so later code can call through
// vchannels_ and peers_ without checking.
CExeModule::CExeModule(const Clock& clock, SettingsRegistry& store, ArchiveWriter* archive,
                       VChannelPort* vchannels, PeerPort* peers)
    : clock_(clock),
      archive_(archive),
      vchannels_(vchannels != nullptr ? vchannels : &null_vchannels_),
      peers_(peers != nullptr ? peers : &null_peers_),
      slots_(store) {}

CExeModule::~CExeModule() {
  // Logging groups stop while their channels still exist.
  StopLogActivator();
  // Taken only after the activator is stopped, since its thread can be waiting for this same lock.
  MutexLock lock(lock_);
  ArchiveContext ctx = MakeArchiveContext();
  for (auto& [id, channel] : channels_) channel->FlushAll(ctx);
  // The index hands out raw channel pointers, so it is emptied before the channels are destroyed.
  by_id_.Clear();
  channels_.clear();
}

void CExeModule::SetSettings(const ServerSettings& settings) {
  MutexLock lock(lock_);
  settings_ = settings;
  // Values out of range are adjusted, not refused: excess bits of the id are masked off, and a
  // protocol of 3 becomes 0.
  settings_.computer_id &= static_cast<uint32_t>(kMaxComputerId);
  if (settings_.share_protocol > 2) settings_.share_protocol = 0;
}

bool CExeModule::StartLogActivator() { return log_activator_->Start(); }

void CExeModule::StopLogActivator() {
  if (!log_activator_->Stop()) {
    // The thread still waits for the global lock and will end without
    // touching its activator; that one must therefore stay alive.
    (void)log_activator_.release();
    log_activator_ = std::make_unique<CLogActivator>(clock_, lock_, *this);
  }
  // Acts on the stopped activator or its fresh replacement, not on one left to its thread.
  log_activator_->RemoveAll();
}

ServerSettings CExeModule::settings() const {
  MutexLock lock(lock_);
  return settings_;
}

// Reads shared fields without locking, so the caller must hold lock_, as the destructor does.
ArchiveContext CExeModule::MakeArchiveContext() {
  ArchiveContext ctx;
  ctx.writer = archive_;
  ctx.archiving_disabled = archiving_disabled_;
  ctx.archived_runs = collect_archived_ ? &archived_runs_ : nullptr;
  return ctx;
}

CChannel* CExeModule::Find(ChannelID id) const {
  return by_id_.Find(id);
}

// --- Sinks ---

void CExeModule::AddSink(CSink* sink) {
  MutexLock lock(lock_);
  // A sink listed twice would get each item twice.
  if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void CExeModule::RemoveSink(CSink* sink) {
  MutexLock lock(lock_);
  std::erase(sinks_, sink);
}

void CExeModule::EnableArchivedValuesCollection() {
  MutexLock lock(lock_);
  collect_archived_ = true;
}

bool CExeModule::AnySinkWants(int32_t bits, bool peers_too) const {
  MutexLock lock(lock_);
  for (const CSink* s : sinks_) {
    if (s->mask() & bits) return true;
  }
  return peers_too && Sharing() && peers_->HasLinks();
}

// Takes no lock itself; the status posters call it with lock_ held.
void CExeModule::PostToSinks(int32_t bits, ItemKind kind, const Payload& payload, bool high) {
  for (CSink* s : sinks_) {
    if (s->mask() & bits) s->PostToSink(kind, payload, high);
  }
}

void CExeModule::PostLogStatus(int32_t message_type, int16_t group, int16_t rule) {
  // -1 means there is nothing to post.
  if (message_type == -1) return;
  MutexLock lock(lock_);
  const LogStatusItem item{static_cast<int16_t>(message_type), group, rule};
  PostToSinks(dsskStatus, ItemKind::kLogStatus, EncodeLogStatus(item), /*high=*/false);
}

void CExeModule::PostAlarmStatus(EAlarmTypes type, bool active, ChannelID id) {
  MutexLock lock(lock_);
  const AlarmStatusItem item{static_cast<int16_t>(type), static_cast<int16_t>(active ? 1 : 0), id};
  PostToSinks(dsskStatus, ItemKind::kAlarmStatus, EncodeAlarmStatus(item), /*high=*/false);
}

void CExeModule::PostNetworkStatus(uint32_t pc, const std::string& name, int32_t pc_info,
                                   FileTime change_time) {
  MutexLock lock(lock_);
  const NetworkStatusItem item{pc, pc_info, change_time, name};
  PostToSinks(dsskStatus, ItemKind::kNetworkStatus, EncodeNetworkStatus(item), /*high=*/false);
}

void CExeModule::QueueArchivedValues(ChannelID id, std::span<const ValueRecord> records) {
  MutexLock lock(lock_);
  if (!collect_archived_ || records.empty()) return;
  archived_runs_.push_back(ChannelValues{id, {records.begin(), records.end()}});
}

void CExeModule::PostArchivedValues() {
  MutexLock lock(lock_);
  if (archived_runs_.empty()) return;
  // Each sink gets at most one item, holding just the channels it wants in queued order: wanted
  // runs of 2 and 3 records make one item of five entries.
  for (CSink* s : sinks_) {
    if ((s->mask() & dsskArchivedValues) == 0) continue;
    ValuesItem item;
    for (const ChannelValues& run : archived_runs_) {
      if (!s->WantsChannel(dsskArchivedValues, run.id)) continue;
      for (const ValueRecord& r : run.records) item.entries.push_back(ValueEntry{run.id, r});
    }
    if (!item.entries.empty()) {
      s->PostToSink(ItemKind::kArchivedValues, EncodeValues(item), /*high=*/false);
    }
  }
  // Cleared even if no sink wanted them, so a run is offered only once.
  archived_runs_.clear();
}

}  // namespace mv
