// Value intake and archiving control of CExeModule: every measured value
// enters through AddValuesCore, which stores it in its channel's ring and
// fans the batch out to sinks, virtual channels and peers.

#include <algorithm>
#include <span>

#include "platform/mutex.h"
#include "server/core/exe_module.h"
#include "server/core/base/prefetch.h"
#include "server/core/delivery/sink.h"

namespace mv {
namespace {

constexpr int kValuesToPeersPriority = 1;
constexpr int32_t kValueBits = dsskValues | dsskTypedValues;

// The run with the first-value marker before its first record later than
// the marker, copied into `copy`.
std::span<const ValueRecord> WithMarker(std::span<const ValueRecord> run, FileTime marker_time,
                                        std::vector<ValueRecord>* copy) {
  auto at = std::upper_bound(run.begin(), run.end(), marker_time,
                             [](FileTime t, const ValueRecord& r) { return t < r.time; });
  copy->assign(run.begin(), at);
  copy->push_back(ValueRecord{0.0f, marker_time, kQualityOutOfService});
  copy->insert(copy->end(), at, run.end());
  return *copy;
}

// The working memory of one intake call, kept by each thread between calls.
struct IntakeBuffers {
  static constexpr size_t kKeptEntries = 1 << 16;

  // A batch not in order, and the same batch ordered: its runs are read
  // from there.
  std::vector<ValueEntry> entries;
  ValueBatch ordered;
  // One run per channel found, read where its records lie.
  std::vector<ChannelRun> runs;
  // The runs a first-value marker went into, copied with it (the first
  // `marked_used` of them this call).
  std::vector<std::vector<ValueRecord>> marked;
  size_t marked_used = 0;
  ReducedRuns reduced;
  // The kind-9 items collected for each sink (by its place in the sink
  // list), posted together.
  std::vector<std::vector<ItemPlace>> sink_runs;

  std::span<const ValueRecord> MarkedCopy(std::span<const ValueRecord> run, FileTime marker_time) {
    if (marked_used == marked.size()) marked.emplace_back();
    return WithMarker(run, marker_time, &marked[marked_used++]);
  }

  // A very large batch's memory is not kept for the ordinary ones.
  void GiveBackIfLarge() {
    if (entries.capacity() > kKeptEntries || ordered.records.capacity() > kKeptEntries) {
      *this = IntakeBuffers();
    }
  }
};

// The batch ordered as OrderBatchInto orders it, into `ordered`.
void OrderInto(const ValueBatch& batch, std::vector<ValueEntry>* entries, ValueBatch* ordered) {
  OrderBatchInto(batch, entries);
  ordered->ids.resize(entries->size());
  ordered->records.resize(entries->size());
  for (size_t i = 0; i < entries->size(); ++i) {
    ordered->ids[i] = (*entries)[i].id;
    ordered->records[i] = (*entries)[i].record;
  }
  ordered->one_time = batch.one_time;
}

}  // namespace

HRESULT CExeModule::AddValuesCore(ValueBatch& batch) {
  if (FAILED(ValidateBatch(batch))) return E_INVALIDARG;
  // The call's buffers come from this thread's and go back to it, so a
  // steady stream of batches allocates none; a call nested in this one (the
  // virtual channels' results) finds none and makes its own.
  thread_local IntakeBuffers t_kept;
  IntakeBuffers buffers;
  std::swap(buffers, t_kept);
  // A batch in order as given is read and stored where it lies; any other
  // is ordered first.
  ValueBatch* source = &batch;
  if (!BatchInOrder(batch)) {
    OrderInto(batch, &buffers.entries, &buffers.ordered);
    source = &buffers.ordered;
  }
  std::vector<ValueRecord>& records = source->records;
  const size_t count = records.size();
  const bool single_time = source->one_time && count > 1;

  MutexLock lock(lock_);
  ArchiveContext ctx = MakeArchiveContext();
  PostToSinks(kValueBits, ItemKind::kBatchBegins, {}, /*high=*/true);
  const bool to_peers = batch.to_peers && Sharing() && peers_->HasLinks();

  // One run per channel run found, for the sinks and the virtual channels.
  std::vector<ChannelRun>& runs = buffers.runs;
  runs.clear();
  buffers.marked_used = 0;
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
    const ChannelID id = IdAt(*source, begin);
    size_t end = begin;
    while (end < count && IdAt(*source, end) == id) ++end;
    by_id_.PrefetchAfter(place);
    CChannel* channel = by_id_.FindRun(place, id);
    if (channel != nullptr) {
      // The run is stored where it lies; the channel marks its qualities
      // there, for the sinks, the virtual channels and the peers.
      const std::span<ValueRecord> stretch(records.data() + begin, end - begin);
      const StoreResult stored =
          channel->StoreValues(stretch, single_time ? 1 : stretch.size(), ctx);
      if (stored.one_value_taken || channel->failure_report_pending()) {
        post_collected();
        if (stored.one_value_taken) OneValueTaken(id);
        UpdateFileAlarm(*channel);
        // What they called may have changed the sink list.
        if (sink_runs.size() < sinks_.size()) sink_runs.resize(sinks_.size());
      }

      ChannelRun run{id, stretch};
      if (stored.marker_time) run.records = buffers.MarkedCopy(stretch, *stored.marker_time);
      runs.push_back(run);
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
          made = reduced.For(run, made_for);
        }
        sink_runs[k].push_back(made);
      }
    }
    begin = end;
  }
  post_collected();
  reduced.Clear();

  PostToSinks(kValueBits, ItemKind::kBatchEnds, {}, /*high=*/true);
  if (batch.to_vchannels && !runs.empty()) vchannels_->OnNewValues(runs);
  if (to_peers) {
    // The peers get every value, with the qualities the channels set.
    ValuesItem message;
    message.entries.resize(count);
    for (size_t i = 0; i < count; ++i) message.entries[i] = ValueEntry{IdAt(*source, i), records[i]};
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
