// CVChannelServer: lifecycle, the input records and the look-ups the
// formula engine reads them through, and the exchange with the core.
#include "server/vchannels/vchannel_server.h"

#include <algorithm>

#include "platform/ascii.h"

namespace mv {

CVChannelServer::CVChannelServer(VChannelCore& core, const Clock& clock)
    : core_(core), clock_(clock), engine_(clock) {}

CVChannelServer::~CVChannelServer() { Stop(); }

void CVChannelServer::Begin(bool with_thread) {
  if (started_.exchange(true)) return;
  {
    std::lock_guard lock(core_.GlobalLock());
    engine_.SetLookups(this);
    {
      std::lock_guard stop(stop_mutex_);
      stop_requested_ = false;
    }
    const int slot = core_.ReserveSourceSlot(kSourceName);
    source_id_ = MakeSourceId(core_.ComputerId(), static_cast<uint32_t>(slot));
    for (ChannelID id : core_.GetChannelIDs()) OnChannelChanged(id);
    pending_results_.reserve(100);
    pending_trips_.reserve(100);
    now_ = last_flush_ = clock_.Now();
  }
  if (with_thread) thread_ = std::thread([this] { CalculationThread(); });
}

void CVChannelServer::RequestStop() {
  std::lock_guard stop(stop_mutex_);
  stop_requested_ = true;
  stop_signal_.notify_all();
}

void CVChannelServer::Stop() {
  if (!started_.exchange(false)) return;
  RequestStop();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(core_.GlobalLock());
  FlushResults();
  RemoveAllVirtualChannels();
  DeleteAllRecords();
  const int slot = static_cast<int>(SourceSlotOf(source_id_));
  if (slot != 0) core_.ReleaseSourceSlot(slot);
  source_id_ = 0;
  engine_.SetLookups(nullptr);
}

void CVChannelServer::CalculationThread() {
  std::unique_lock stop(stop_mutex_);
  while (!stop_signal_.wait_for(stop, std::chrono::milliseconds(kPeriodMillis),
                                [this] { return stop_requested_; })) {
    stop.unlock();
    RunCalculationPeriod();
    stop.lock();
  }
}

uint32_t CVChannelServer::SourceId() const {
  std::lock_guard lock(core_.GlobalLock());
  return source_id_;
}

int CVChannelServer::VirtualChannelCount() const {
  std::lock_guard lock(core_.GlobalLock());
  return static_cast<int>(channels_.size());
}

// --- Input records ---

void CVChannelServer::OnChannelChanged(ChannelID id) {
  std::lock_guard lock(core_.GlobalLock());
  if (!started_ || ChannelBelongsToSource(id, source_id_)) return;
  CoreChannelInfo info;
  if (core_.GetChannelInformation(id, &info)) {
    UpdateInput(id, info.name);
  } else if (Find(id) == nullptr) {
    DeleteRecord(id);
  }
}

CDataChannel* CVChannelServer::UpdateInput(ChannelID id, const std::optional<std::string>& name) {
  if (CDataChannel* record = Record(id)) {
    if (record->name() != name) record->set_name(name);
    return record;
  }
  auto made = std::make_unique<CDataChannel>(id, name);
  CDataChannel* record = made.get();
  records_.emplace(id, std::move(made));
  record_index_.emplace(id, record);
  ++generation_;
  // Event-driven channels that read this channel follow it again when it
  // comes back after a removal.
  for (auto& [vid, channel] : channels_) {
    if (!channel->EventDriven()) continue;
    for (const FormulaInput& input : channel->code.Program().Inputs()) {
      if (input.channel == id) {
        record->SetSubscriber(channel.get(), true);
        break;
      }
    }
  }
  return record;
}

void CVChannelServer::DeleteRecord(ChannelID id) {
  record_index_.erase(id);
  if (records_.erase(id) != 0) ++generation_;
}

void CVChannelServer::DeleteAllRecords() {
  record_index_.clear();
  records_.clear();
  ++generation_;
}

CVChannel* CVChannelServer::Find(ChannelID id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : it->second.get();
}

CDataChannel* CVChannelServer::Record(ChannelID id) const {
  auto it = record_index_.find(id);
  return it == record_index_.end() ? nullptr : it->second;
}

bool CVChannelServer::InOwnRange(ChannelID id) const {
  return ChannelBelongsToSource(id, source_id_) &&
         ChannelNumberOf(id) < static_cast<uint32_t>(kMaxVirtualChannels);
}

ChannelID CVChannelServer::FindInputByName(std::string_view name) const {
  if (name.empty()) return kNoChannel;
  ChannelID folded = kNoChannel;
  for (const auto& [id, record] : records_) {
    const std::optional<std::string>& n = record->name();
    if (!n) continue;
    if (*n == name) return id;
    if (folded == kNoChannel && EqualsNoCase(*n, name)) folded = id;
  }
  return folded;
}

std::optional<std::string> CVChannelServer::GetInputName(ChannelID id) const {
  const CDataChannel* record = Record(id);
  if (record == nullptr) return std::nullopt;
  return record->name();
}

InputSample CVChannelServer::GetInputSample(ChannelID id, bool previous) const {
  const CDataChannel* record = Record(id);
  return record == nullptr ? InputSample{} : record->GetSample(previous ? 1 : 0);
}

bool CVChannelServer::IsVirtualChannel(ChannelID id) const { return Find(id) != nullptr; }

const InputSample* CVChannelServer::FindSample(ChannelID id, bool previous) const {
  const CDataChannel* record = Record(id);
  return record == nullptr ? nullptr : record->SampleAddress(previous);
}

// --- Values from the core ---

namespace {

// The marker the core puts before the first archived value of a channel is
// no measurement.
bool IsFirstValueMarker(const ValueRecord& r) {
  return r.value == 0.0f && r.quality == kQualityOutOfService;
}

bool InTimeOrder(const std::vector<ValueRecord>& records) {
  return std::is_sorted(records.begin(), records.end(),
                        [](const ValueRecord& a, const ValueRecord& b) { return a.time < b.time; });
}

}  // namespace

void CVChannelServer::OnNewValues(const std::vector<ChannelValues>& runs) {
  std::lock_guard lock(core_.GlobalLock());
  if (!started_ || runs.empty()) return;
  if (ApplyQuietBatch(runs)) return;
  ApplyBatchInTimeOrder(runs);
}

bool CVChannelServer::ApplyQuietBatch(const std::vector<ChannelValues>& runs) {
  if (!marked_.empty()) return false;
  // A sample marks nothing here, so the order across channels cannot show;
  // each record still takes its own values in time order.
  intake_records_.clear();
  bool ascending = true;
  bool any = false;
  ChannelID last = 0;
  for (const ChannelValues& run : runs) {
    CDataChannel* record = Record(run.id);
    if (record != nullptr) {
      if (record->SubscriberCount() != 0 || !InTimeOrder(run.records)) return false;
      if (any && run.id <= last) ascending = false;
      any = true;
      last = run.id;
    }
    intake_records_.push_back(record);
  }
  if (!ascending) {
    // The core hands over one run per channel in identifier order; anything
    // else is checked for a channel with two runs, which must interleave.
    std::vector<CDataChannel*> seen;
    for (CDataChannel* record : intake_records_) {
      if (record != nullptr) seen.push_back(record);
    }
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return false;
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    CDataChannel* record = intake_records_[i];
    if (record == nullptr) continue;
    for (const ValueRecord& r : runs[i].records) {
      if (!IsFirstValueMarker(r)) record->AddSample(r.value, r.time, r.quality, false, &marked_);
    }
  }
  return true;
}

void CVChannelServer::ApplyBatchInTimeOrder(const std::vector<ChannelValues>& runs) {
  size_t total = 0;
  for (const ChannelValues& run : runs) total += run.records.size();
  if (total == 0) return;
  // The buffer is taken for the call: a calculation may call back into the
  // core while it is in use.
  std::vector<IntakeEntry> entries;
  entries.swap(intake_entries_);
  entries.clear();
  entries.reserve(total);
  for (const ChannelValues& run : runs) {
    for (const ValueRecord& r : run.records) {
      if (!IsFirstValueMarker(r)) entries.push_back(IntakeEntry{r.value, r.time, run.id, r.quality});
    }
  }
  // Runs are applied in global time order; values of one time stamp all
  // before the channels they trigger.
  const auto earlier = [](const IntakeEntry& a, const IntakeEntry& b) { return a.time < b.time; };
  if (!std::is_sorted(entries.begin(), entries.end(), earlier)) {
    std::stable_sort(entries.begin(), entries.end(), earlier);
  }
  bool calculated = false;
  CDataChannel* record = nullptr;
  ChannelID record_id = kNoChannel;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IntakeEntry& e = entries[i];
    if (i > 0 && e.time != entries[i - 1].time && !marked_.empty()) {
      EvaluateMarked();
      ResetStates();
      calculated = true;
    }
    if (record == nullptr || e.id != record_id) {
      record = Record(e.id);
      record_id = e.id;
    }
    if (record != nullptr) record->AddSample(e.value, e.time, e.quality, false, &marked_);
  }
  if (!marked_.empty()) {
    EvaluateMarked();
    ResetStates();
    calculated = true;
  }
  if (calculated) FlushResults();
  if (entries.capacity() > intake_entries_.capacity()) intake_entries_.swap(entries);
}

// --- Results to the core ---

void CVChannelServer::QueueResult(ChannelID id, double value, FileTime time, Quality quality) {
  if (IsWithheldQuality(quality)) return;
  pending_results_.push_back(VChannelResult{id, value, time, quality});
}

void CVChannelServer::FlushResults() {
  std::lock_guard lock(core_.GlobalLock());
  if (!pending_results_.empty()) {
    last_flush_ = clock_.Now();
    std::vector<VChannelResult> results;
    results.reserve(pending_results_.capacity());
    results.swap(pending_results_);
    core_.AddValues(results);
  }
  if (!pending_trips_.empty()) {
    last_flush_ = clock_.Now();
    std::vector<VChannelTripEvent> events;
    events.reserve(pending_trips_.capacity());
    events.swap(pending_trips_);
    core_.NewTrips(events);
  }
}

size_t CVChannelServer::PendingResultCount() const {
  std::lock_guard lock(core_.GlobalLock());
  return pending_results_.size();
}

const CVChannel* CVChannelServer::FindChannel(ChannelID id) const { return Find(id); }
const CDataChannel* CVChannelServer::FindRecord(ChannelID id) const { return Record(id); }
size_t CVChannelServer::InputRecordCount() const { return records_.size(); }

}  // namespace mv
