// CVChannelServer: lifecycle, the input records and the look-ups the
// formula engine reads them through, and the exchange with the core.
#include "server/vchannels/vchannel_server.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/mutex.h"

namespace mv {

// Carries the server from registration to teardown and keeps the records from which formulas read
// their inputs. Begin sets up the look-ups, the source slot and the records before the thread
// starts, which then runs one calculation per period until a stop is requested. Results gather in
// queues that FlushResults hands to the core in batches. The core's global lock guards the maps,
// the queues and the generation counter, while the stop flag has a mutex of its own.
CVChannelServer::CVChannelServer(VChannelCore& core, const Clock& clock)
    : core_(core), clock_(clock), engine_(clock) {}

CVChannelServer::~CVChannelServer() { Stop(); }

void CVChannelServer::Begin(bool with_thread) {
  // A second call while running does nothing. The flag must be true before the records are made,
  // because OnChannelChanged returns at once without it.
  if (started_.exchange(true)) return;
  {
    MutexLock lock(core_.GlobalLock());
    engine_.SetLookups(this);
    {
      MutexLock stop(stop_mutex_);
      stop_requested_ = false;
    }
    const int slot = core_.ReserveSourceSlot(kSourceName);
    source_id_ = MakeSourceId(core_.ComputerId(), static_cast<uint32_t>(slot));
    // source_id_ must be set by now, since OnChannelChanged uses it to skip the server's own
    // channels.
    for (ChannelID id : core_.GetChannelIDs()) OnChannelChanged(id);
    pending_results_.reserve(100);
    pending_trips_.reserve(100);
    now_ = last_flush_ = clock_.Now();
  }
  if (with_thread) thread_ = std::thread([this] { CalculationThread(); });
}

void CVChannelServer::RequestStop() {
  MutexLock stop(stop_mutex_);
  stop_requested_ = true;
  stop_signal_.NotifyAll();
}

void CVChannelServer::Stop() {
  if (!started_.exchange(false)) return;
  RequestStop();
  // Joined before the global lock is taken: the calculation period needs that lock, so waiting
  // here with it held would deadlock.
  if (thread_.joinable()) thread_.join();
  MutexLock lock(core_.GlobalLock());
  // Pending results go out first, while the core still has their channels.
  FlushResults();
  RemoveAllVirtualChannels();
  DeleteAllRecords();
  const int slot = static_cast<int>(SourceSlotOf(source_id_));
  if (slot != 0) core_.ReleaseSourceSlot(slot);
  source_id_ = 0;
  engine_.SetLookups(nullptr);
}

void CVChannelServer::CalculationThread() {
  MutexLock stop(stop_mutex_);
  while (!stop_signal_.WaitFor(stop_mutex_, std::chrono::milliseconds(kPeriodMillis),
                               [this]() REQUIRES(stop_mutex_) { return stop_requested_; })) {
    // Released during the calculation so that RequestStop can set the flag at once. The 50 ms wait
    // begins after each period, so a period that takes 20 ms repeats about every 70 ms.
    stop.Unlock();
    RunCalculationPeriod();
    stop.Lock();
  }
}

uint32_t CVChannelServer::SourceId() const {
  MutexLock lock(core_.GlobalLock());
  return source_id_;
}

int CVChannelServer::VirtualChannelCount() const {
  MutexLock lock(core_.GlobalLock());
  return static_cast<int>(channels_.size());
}

// --- Input records ---

void CVChannelServer::OnChannelChanged(ChannelID id) {
  MutexLock lock(core_.GlobalLock());
  // Own channels are skipped because SetChannel keeps their records up to date.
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
    if (record->name() != name) {
      record->set_name(name);
      CompileAwaitedFormulas();
    }
    return record;
  }
  auto made = std::make_unique<CDataChannel>(id, name);
  CDataChannel* record = made.get();
  records_.emplace(id, std::move(made));
  record_index_.emplace(id, record);
  // Tells holders of cached record pointers, such as run_places_, that the set of records has
  // changed.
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
  // Runs once the record is in both maps, so a waiting formula can now find the name.
  CompileAwaitedFormulas();
  return record;
}

void CVChannelServer::DeleteRecord(ChannelID id) {
  // The index holds bare pointers into records_, so an identifier must leave both maps.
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
    // An exact match wins even after a case-insensitive one was seen: with "temp" at 5 and "Temp"
    // at 9, "Temp" gives 9 and "TEMP" gives 5. Equal names go to the lowest identifier, since
    // records_ is ordered.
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

// The address points into the record and ends with it; deleting a record changes the generation,
// which shows that the address must be fetched again.
const InputSample* CVChannelServer::FindSample(ChannelID id, bool previous) const {
  const CDataChannel* record = Record(id);
  return record == nullptr ? nullptr : record->SampleAddress(previous);
}

// --- Results to the core ---

void CVChannelServer::QueueResult(ChannelID id, double value, FileTime time, Quality quality) {
  if (IsWithheldResult(quality)) return;
  pending_results_.push_back(VChannelResult{id, value, time, quality});
}

void CVChannelServer::FlushResults() {
  MutexLock lock(core_.GlobalLock());
  if (!pending_results_.empty()) {
    last_flush_ = clock_.Now();
    std::vector<VChannelResult> results;
    results.reserve(pending_results_.capacity());
    // The queue is emptied before the core is called, so a result queued during AddValues goes
    // into the next batch. The vector swapped in brings the old capacity with it.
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
  MutexLock lock(core_.GlobalLock());
  return pending_results_.size();
}

const CVChannel* CVChannelServer::FindChannel(ChannelID id) const {
  MutexLock lock(core_.GlobalLock());
  return Find(id);
}
const CDataChannel* CVChannelServer::FindRecord(ChannelID id) const {
  MutexLock lock(core_.GlobalLock());
  return Record(id);
}
size_t CVChannelServer::InputRecordCount() const {
  MutexLock lock(core_.GlobalLock());
  return records_.size();
}

}  // namespace mv
