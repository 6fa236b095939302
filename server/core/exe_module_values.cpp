// Value intake and archiving control of CExeModule: every measured value
// enters through AddValuesCore, which stores it in its channel's ring and
// fans the batch out to sinks, virtual channels and peers.

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/exe_module.h"
#include "server/core/base/prefetch.h"
#include "server/core/delivery/sink.h"

namespace mv {
namespace {

constexpr int kValuesToPeersPriority = 1;
constexpr int32_t kValueBits = dsskValues | dsskTypedValues;

// Inserts the first-value marker before the first record later than it.
void InsertMarker(std::vector<ValueRecord>* records, FileTime marker_time) {
  auto at = std::upper_bound(records->begin(), records->end(), marker_time,
                             [](FileTime t, const ValueRecord& r) { return t < r.time; });
  records->insert(at, ValueRecord{0.0f, marker_time, kQualityOutOfService});
}

// The working memory of one intake call, kept by each thread between calls.
struct IntakeBuffers {
  static constexpr size_t kKeptEntries = 1 << 16;

  std::vector<ValueEntry> entries;
  std::vector<ChannelValues> items;
  ReducedRuns reduced;
  // The kind-9 items collected for each sink (by its place in the sink
  // list), posted together.
  std::vector<std::vector<ItemPlace>> sink_runs;

  // A very large batch's memory is not kept for the ordinary ones.
  void GiveBackIfLarge() {
    if (entries.capacity() > kKeptEntries) *this = IntakeBuffers();
  }
};

}  // namespace

HRESULT CExeModule::AddValuesCore(const ValueBatch& batch) {
  if (FAILED(ValidateBatch(batch))) return E_INVALIDARG;
  // The call's buffers come from this thread's and go back to it, so a
  // steady stream of batches allocates none; a call nested in this one (the
  // virtual channels' results) finds none and makes its own.
  thread_local IntakeBuffers t_kept;
  IntakeBuffers buffers;
  std::swap(buffers, t_kept);
  // A batch in order as given is read from its own arrays; any other is
  // ordered into entries.
  std::vector<ValueEntry>& entries = buffers.entries;
  bool as_given = BatchInOrder(batch);
  if (!as_given) OrderBatchInto(batch, &entries);
  const size_t count = as_given ? batch.values.size() : entries.size();
  const auto id_at = [&](size_t i) { return as_given ? IdAt(batch, i) : entries[i].id; };
  const bool single_time = batch.times.size() == 1 && batch.values.size() > 1;

  MutexLock lock(lock_);
  ArchiveContext ctx = MakeArchiveContext();
  PostToSinks(kValueBits, ItemKind::kBatchBegins, {}, /*high=*/true);
  const bool to_peers = batch.to_peers && Sharing() && peers_->HasLinks();
  // The peers get the entries, with the qualities the channels set.
  if (to_peers && as_given) {
    OrderBatchInto(batch, &entries);
    as_given = false;
  }

  // One item per channel run, for the sinks and the virtual channels; the
  // items and their records keep their memory from call to call.
  std::vector<ChannelValues>& items = buffers.items;
  size_t used = 0;
  ReducedRuns& reduced = buffers.reduced;
  // Each sink's items of the batch go to its mailbox in one post; whatever
  // else the intake posts to sinks on the way (a file alarm, a logging
  // session's end) goes after the items of the runs before it, as it would
  // with one post per run.
  std::vector<std::vector<ItemPlace>>& sink_runs = buffers.sink_runs;
  if (sink_runs.size() < sinks_.size()) sink_runs.resize(sinks_.size());
  auto post_collected = [&]() REQUIRES(lock_) {
    for (size_t k = 0; k < sinks_.size(); ++k) sinks_[k]->PostValueRuns(&sink_runs[k]);
    reduced.Seal();
  };
  size_t place = 0;
  for (size_t begin = 0; begin < count; ++place) {
    const ChannelID id = id_at(begin);
    size_t end = begin;
    while (end < count && id_at(end) == id) ++end;
    by_id_.PrefetchAfter(place);
    CChannel* channel = by_id_.FindRun(place, id);
    if (channel != nullptr) {
      if (used == items.size()) items.emplace_back();
      ChannelValues& item = items[used++];
      if (used < items.size() && !items[used].records.empty()) {
        // The next run's records are written next: their lines are loaded
        // while this run is stored.
        const char* next = reinterpret_cast<const char*>(items[used].records.data());
        for (int line = 0; line < 4; ++line) PrefetchLineForWrite(next + 64 * line);
      }
      item.id = id;
      std::vector<ValueRecord>& run = item.records;
      run.resize(end - begin);
      if (as_given) {
        for (size_t i = begin; i < end; ++i) run[i - begin] = RecordAt(batch, i);
      } else {
        for (size_t i = begin; i < end; ++i) run[i - begin] = entries[i].record;
      }
      const StoreResult stored = channel->StoreValues(run, single_time ? 1 : run.size(), ctx);
      // The entries go on to the peers with the qualities the channel set.
      if (to_peers) {
        for (size_t i = begin; i < end; ++i) entries[i].record.quality = run[i - begin].quality;
      }
      if (stored.one_value_taken || channel->failure_report_pending()) {
        post_collected();
        if (stored.one_value_taken) OneValueTaken(id);
        UpdateFileAlarm(*channel);
        // What they called may have changed the sink list.
        if (sink_runs.size() < sinks_.size()) sink_runs.resize(sinks_.size());
      }

      if (stored.marker_time) InsertMarker(&run, *stored.marker_time);
      // Each sink gets the run thinned by its minimum interval; sinks of one
      // interval share one item. The item made last is kept at hand for the
      // next sink of its interval rather than asked for again.
      reduced.Clear();
      ItemPlace made;
      FileTime made_for = 0;
      for (size_t k = 0; k < sinks_.size(); ++k) {
        CSink* s = sinks_[k];
        if (!s->registered() || !s->WantsChannel(kValueBits, id)) continue;
        if (made.items == nullptr || s->min_interval() != made_for) {
          made_for = s->min_interval();
          made = reduced.For(item, made_for);
        }
        sink_runs[k].push_back(made);
      }
    }
    begin = end;
  }
  post_collected();
  items.resize(used);
  reduced.Clear();

  PostToSinks(kValueBits, ItemKind::kBatchEnds, {}, /*high=*/true);
  if (batch.to_vchannels && !items.empty()) vchannels_->OnNewValues(items);
  if (to_peers) {
    ValuesItem message;
    message.entries = entries;
    peers_->PostToLinks(ItemKind::kValues, EncodeValues(message), kValuesToPeersPriority);
  }
  PostArchivedValues();
  buffers.GiveBackIfLarge();
  std::swap(buffers, t_kept);
  return S_OK;
}

void CExeModule::UpdateFileAlarm(CChannel& channel) {
  if (!channel.TakeFailureReport()) return;
  if (channel.failing()) {
    if (channel.alarm_counted()) return;
    channel.set_alarm_counted(true);
    ++file_alarms_;
    ArchiveContext ctx = MakeArchiveContext();
    if (channel.CloseWindow(clock_.Now(), ctx)) OneValueTaken(channel.id());
    if (file_alarms_ == 1) PostAlarmStatus(dsalFileIO, true, channel.id());
  } else {
    if (!channel.alarm_counted()) return;
    channel.set_alarm_counted(false);
    if (file_alarms_ > 0) --file_alarms_;
    if (file_alarms_ == 0) PostAlarmStatus(dsalFileIO, false, channel.id());
  }
}

void CExeModule::OneValueTaken(ChannelID id) {
  if (log_activator_ != nullptr) {
    // The window has just closed: its end is the time the value was taken.
    const CChannel* channel = Find(id);
    log_activator_->ChannelValueTaken(id, channel != nullptr ? channel->window_end() : clock_.Now());
  }
  if (one_value_taken_) one_value_taken_(id);
}

bool CExeModule::GetChannelHistory(ChannelID id, int32_t* n, std::vector<HistoryItem>* items) const {
  items->clear();
  MutexLock lock(lock_);
  const CChannel* c = Find(id);
  if (c == nullptr) {
    *n = 0;
    return false;
  }
  if (*n <= 0) {
    *n = static_cast<int32_t>(c->RingSize());
    return true;
  }
  for (const ValueRecord& r : c->History(static_cast<size_t>(*n))) {
    items->push_back(HistoryItem{ValueForDataType(r.value, c->data_type()), r.time, r.quality});
  }
  *n = static_cast<int32_t>(items->size());
  return true;
}

bool CExeModule::SetChannelArchiving(ChannelID id, bool on, FileTime t, bool one_value_only) {
  MutexLock lock(lock_);
  CChannel* c = Find(id);
  if (c == nullptr || !c->archived()) return false;
  ArchiveContext ctx = MakeArchiveContext();
  if (on) {
    WriteDescriptionIfChanged(*c);
    c->OpenWindow(t, one_value_only, ctx);
  } else if (c->CloseWindow(t, ctx)) {
    OneValueTaken(id);
  }
  UpdateFileAlarm(*c);
  PostArchivedValues();
  return true;
}

void CExeModule::ForceArchiving(ChannelID channel_id, uint32_t mask, bool activate) {
  MutexLock lock(lock_);
  ArchiveContext ctx = MakeArchiveContext();
  for (auto& [id, channel] : channels_) {
    if ((id & mask) != (channel_id & mask)) continue;
    (void)channel->SetForced(activate, ctx);  // false: already in that state
    UpdateFileAlarm(*channel);
  }
  PostArchivedValues();
}

void CExeModule::DisableArchiving(bool disable) {
  MutexLock lock(lock_);
  if (archiving_disabled_ == disable) return;
  archiving_disabled_ = disable;
  PostLogStatus(disable ? kLogArchivingDisabled : kLogArchivingEnabled, -1, -1);
}

bool CExeModule::IsArchivingDisabled() const {
  MutexLock lock(lock_);
  return archiving_disabled_;
}

void CExeModule::FlushChannel(ChannelID id) {
  MutexLock lock(lock_);
  CChannel* c = Find(id);
  if (c == nullptr) return;
  ArchiveContext ctx = MakeArchiveContext();
  c->FlushAll(ctx);
  UpdateFileAlarm(*c);
  PostArchivedValues();
}

std::vector<bool> CExeModule::GetChannelLogActivation(std::span<const ChannelID> ids) const {
  MutexLock lock(lock_);
  std::vector<bool> active;
  active.reserve(ids.size());
  for (ChannelID id : ids) {
    const CChannel* c = Find(id);
    active.push_back(c != nullptr && c->IsArchivingNow());
  }
  return active;
}

int32_t CExeModule::ActiveLogChannelsForSource(uint32_t slot) const {
  MutexLock lock(lock_);
  if (archiving_disabled_) return 0;
  // Counted from the channels themselves, so the number can never drift
  // from the channels that really archive (failing, forced, removed ones).
  int32_t count = 0;
  for (const auto& [id, channel] : channels_) {
    if (SourceSlotOf(id) == slot && IsOwn(id) && channel->IsArchivingNow()) ++count;
  }
  return count;
}

bool CExeModule::InjectValues(ChannelID id, std::span<const ValueRecord> records) {
  MutexLock lock(lock_);
  if (archive_ == nullptr) return false;
  if (records.empty()) {
    FlushChannel(id);
    return archive_->FinishInjection(id);
  }
  bool created = false;
  if (!archive_->InjectValues(id, records, &created)) return false;
  ChannelValuesItem item;
  item.run.id = id;
  if (created) item.run.records.push_back(ValueRecord{0.0f, records.front().time, kQualityOutOfService});
  item.run.records.insert(item.run.records.end(), records.begin(), records.end());
  const Payload payload = EncodeChannelValues(item);
  for (CSink* s : sinks_) {
    if (s->WantsChannel(kValueBits, id)) s->PostToSink(ItemKind::kChannelValues, payload, false);
  }
  return true;
}

int32_t CExeModule::file_alarm_count() const {
  MutexLock lock(lock_);
  return file_alarms_;
}

void CExeModule::SetOneValueTakenHandler(std::function<void(ChannelID)> handler) {
  MutexLock lock(lock_);
  one_value_taken_ = std::move(handler);
}

}  // namespace mv
