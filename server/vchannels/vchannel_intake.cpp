// CVChannelServer: the batches of values the core hands over after every
// AddValues, applied to the input records.
//
// A batch is applied in global time order so that an event-driven channel is
// calculated once per time stamp, after every value of that time stamp. Only
// the records an event-driven formula reads (its subscriptions) need that
// order: a formula reads nothing else, so every other record can take its
// run on its own, and the time order is left to the few runs that can
// trigger a calculation. With no event-driven channel, no value is sorted.
#include <algorithm>

#include "server/vchannels/vchannel_server.h"

namespace mv {

namespace {

// The marker the core puts before the first archived value of a channel is
// no measurement.
bool IsFirstValueMarker(const ValueRecord& r) {
  return r.value == 0.0f && r.quality == kQualityOutOfService;
}

bool InTimeOrder(std::span<const ValueRecord> records) {
  return std::is_sorted(records.begin(), records.end(),
                        [](const ValueRecord& a, const ValueRecord& b) { return a.time < b.time; });
}

// CDataChannel::AddSample's rules applied to a run in time order, on local
// copies, for a record no channel subscribes to (nothing to mark).
void ApplyUnreadRun(std::span<const ValueRecord> records, CDataChannel& record) {
  InputSample latest = record.GetSample(0);
  InputSample previous = record.GetSample(1);
  for (const ValueRecord& r : records) {
    if (r.time < latest.time || IsWithheldQuality(r.quality) || IsFirstValueMarker(r)) continue;
    if (r.time > latest.time) previous = latest;
    latest = InputSample{r.value, r.time, r.quality};
  }
  record.SetSamples(latest, previous);
}

}  // namespace

void CVChannelServer::OnNewValues(const std::vector<ChannelValues>& runs) {
  const std::vector<ChannelRun> views(runs.begin(), runs.end());
  OnNewValues(std::span<const ChannelRun>(views));
}

void CVChannelServer::OnNewValues(std::span<const ChannelRun> runs) {
  MutexLock lock(core_.GlobalLock());
  if (!started_ || runs.empty()) return;
  const bool channel_twice = LookUpRunRecords(runs);
  // A channel still waiting to be calculated is calculated at the batch's
  // first change of time stamp, whatever channel brings it: then every run
  // keeps its place. So does a channel with two runs, whose values
  // interleave.
  if (!marked_.empty() || channel_twice) {
    ApplyInTimeOrder(runs, /*with_unknown=*/true);
    return;
  }
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < runs.size(); ++i) {
    // The records lie scattered in memory: the ones a few runs on are loaded
    // while this one is applied.
    if (i + kAhead < runs.size() && intake_records_[i + kAhead] != nullptr) {
      intake_records_[i + kAhead]->Prefetch();
    }
    CDataChannel* record = intake_records_[i];
    if (record == nullptr || !IsUnreadRun(runs[i], *record)) continue;
    ApplyUnreadRun(runs[i].records, *record);
    intake_records_[i] = nullptr;
  }
  ApplyInTimeOrder(runs, /*with_unknown=*/false);
}

bool CVChannelServer::LookUpRunRecords(std::span<const ChannelRun> runs) {
  // A source sends the same channels in the same order batch after batch:
  // a run's record is looked for at its place in the last batch first. The
  // places are forgotten whenever a record comes or goes.
  if (run_places_generation_ != generation_) {
    run_places_.clear();
    run_places_generation_ = generation_;
  }
  intake_records_.clear();
  bool ascending = true;
  bool any = false;
  ChannelID last = 0;
  for (size_t place = 0; place < runs.size(); ++place) {
    const ChannelRun& run = runs[place];
    CDataChannel* record = nullptr;
    if (place < run_places_.size() && run_places_[place].first == run.id) {
      record = run_places_[place].second;
    } else {
      record = Record(run.id);
      if (place < run_places_.size()) {
        run_places_[place] = {run.id, record};
      } else if (place == run_places_.size()) {
        run_places_.emplace_back(run.id, record);
      }
    }
    if (record != nullptr) {
      if (any && run.id <= last) ascending = false;
      any = true;
      last = run.id;
    }
    intake_records_.push_back(record);
  }
  // The core hands over one run per channel in identifier order; anything
  // else is searched for a channel with two runs.
  if (ascending) return false;
  std::vector<CDataChannel*> seen;
  for (CDataChannel* record : intake_records_) {
    if (record != nullptr) seen.push_back(record);
  }
  std::sort(seen.begin(), seen.end());
  return std::adjacent_find(seen.begin(), seen.end()) != seen.end();
}

bool CVChannelServer::IsUnreadRun(const ChannelRun& run, const CDataChannel& record) const {
  return record.SubscriberCount() == 0 && !ChannelBelongsToSource(run.id, source_id_) &&
         InTimeOrder(run.records);
}

void CVChannelServer::ApplyInTimeOrder(std::span<const ChannelRun> runs, bool with_unknown) {
  size_t total = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (with_unknown || intake_records_[i] != nullptr) total += runs[i].records.size();
  }
  if (total == 0) return;
  // The buffer is taken for the call: a calculation may call back into the
  // core while it is in use.
  std::vector<IntakeEntry> entries;
  entries.swap(intake_entries_);
  entries.clear();
  entries.reserve(total);
  for (size_t i = 0; i < runs.size(); ++i) {
    CDataChannel* record = intake_records_[i];
    if (!with_unknown && record == nullptr) continue;
    for (const ValueRecord& r : runs[i].records) {
      if (!IsFirstValueMarker(r)) entries.push_back(IntakeEntry{r.value, r.time, record, r.quality});
    }
  }
  // Values of one time stamp all before the channels they trigger.
  const auto earlier = [](const IntakeEntry& a, const IntakeEntry& b) { return a.time < b.time; };
  if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
    std::stable_sort(entries.begin(), entries.end(), earlier);
  }
  bool calculated = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IntakeEntry& e = entries[i];
    if (i > 0 && e.time != entries[i - 1].time && !marked_.empty()) {
      EvaluateMarked();
      ResetStates();
      calculated = true;
    }
    if (e.record != nullptr) e.record->AddSample(e.value, e.time, e.quality, false, &marked_);
  }
  if (!marked_.empty()) {
    EvaluateMarked();
    ResetStates();
    calculated = true;
  }
  if (calculated) FlushResults();
  if (entries.capacity() > intake_entries_.capacity()) intake_entries_.swap(entries);
}

}  // namespace mv
