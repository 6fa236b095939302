// The simulated loggers' datalog: intervals, recording, flags and retrieval.
#include <algorithm>
#include <cmath>

#include "controls/logger/interval_text.h"
#include "controls/logger/logger_bus.h"

namespace mv {
namespace {

// Records the loggers' channel values at set intervals and hands them over on request. Intervals,
// schedule and recorded values refer to a position, which is slot × channels per slot + channel,
// counted from 0. SetIntervals restarts the schedule, AdvanceDatalog fills the buffer with the
// values that have come due, AllowRetrieval marks a transfer, and TransferRetrievals empties the
// buffer into the values to publish. All of it runs under the bus lock.
constexpr int kFlagLogging = 1;
constexpr int kFlagHasData = 2;
constexpr int kFlagUnknownStart = 4;

std::string IntervalList(const SimLogger& d) {
  std::string text;
  for (int p = 0; p < d.SlotCount() * kChannelsPerSlot; ++p) {
    if (p > 0) text += ",";
    text += ShortNumber(d.intervals[static_cast<size_t>(p)]);
  }
  return text;
}

}  // namespace

// The flags add up: logging with data gives 1 + 2 = 3, and 7 if the start is unknown. An unknown
// start is reported only while there is data.
std::string LoggerBus::DatalogSettings(const SimLogger& d) const {
  int flags = d.logging ? kFlagLogging : 0;
  if (!d.buffer.empty()) flags |= kFlagHasData | (d.unknown_start ? kFlagUnknownStart : 0);
  return "0," + std::to_string(flags) + "," + IntervalList(d);
}

void LoggerBus::RaiseDatalogSettings(const BusKey& key, const SimLogger& d) {
  EnqueueLoggers(key, kd7400::kEventNewDatalogSettings, {{Variant(DatalogSettings(d)), false}});
}

HRESULT LoggerBus::SetIntervals(BusClient& c, const std::string& list, int16_t* result,
                                std::string* error) {
  Lock lock(mutex_);
  const std::vector<std::optional<double>> fields = ParseNumberList(list);
  SimLogger* d = Connected(c);
  if (d == nullptr) {
    // Nothing answers: the list is kept for the next read and taken as it is.
    c.shadow_.intervals = list;
    *result = -1;
    return S_OK;
  }
  const int positions = d->SlotCount() * kChannelsPerSlot;
  // This bound also keeps the indexing of d->intervals below within the logger's positions.
  if (static_cast<int>(fields.size()) > positions) {
    if (error != nullptr) *error = "more intervals than channel positions";
    return E_INVALIDARG;
  }
  for (int p = 0; p < static_cast<int>(fields.size()); ++p) {
    const std::optional<double>& v = fields[static_cast<size_t>(p)];
    // The logger scans in whole milliseconds, at 1 ms at the fastest.
    const bool usable = v.has_value() && *v >= 0 && (*v == 0 || *v >= 1) && *v <= 86400000.0;
    // A refusal is still S_OK and names the first bad position. The whole list is checked before
    // anything is stored, so the old intervals survive it.
    if (!usable || p == d->refuse_position) {
      *result = static_cast<int16_t>(p);
      return S_OK;
    }
  }
  d->intervals.fill(0);
  // Rounding cannot turn an accepted interval into 0, since nonzero ones are at least 1; 2.5
  // becomes 3. Positions beyond the list stay 0, which means off.
  for (size_t p = 0; p < fields.size(); ++p) d->intervals[p] = std::round(*fields[p]);
  d->next_log.fill(0);
  *result = -1;
  return S_OK;
}

// Only the change from forbidden to allowed requests a transfer; allowing twice does not repeat
// it. The request also holds for an unplugged logger and waits until it is plugged in.
void LoggerBus::AllowRetrieval(BusClient& c, bool allow) {
  Lock lock(mutex_);
  SimLogger* d = c.selected_ ? DeviceAt(c.key_) : nullptr;
  if (d == nullptr) return;
  if (allow && !d->retrieval_allowed) d->retrieval_pending = true;
  if (!allow) d->retrieval_pending = false;
  d->retrieval_allowed = allow;
}

void LoggerBus::SetRetrieveStart(BusClient& c, FileTime start) {
  Lock lock(mutex_);
  if (SimLogger* d = c.selected_ ? DeviceAt(c.key_) : nullptr) d->retrieve_start = start;
}

void LoggerBus::RetrievedRange(BusClient& c, FileTime* first, FileTime* last) {
  Lock lock(mutex_);
  const SimLogger* d = c.selected_ ? DeviceAt(c.key_) : nullptr;
  *first = d != nullptr ? d->retrieved_first : 0;
  *last = d != nullptr ? d->retrieved_last : 0;
}

void LoggerBus::AdvanceDatalog(FileTime now) {
  for (auto& [key, d] : devices_) {
    if (!d.logging) continue;
    const FileTime device_now = static_cast<FileTime>(static_cast<int64_t>(now) + d.clock_offset);
    const bool was_empty = d.buffer.empty();
    for (int p = 0; p < d.SlotCount() * kChannelsPerSlot; ++p) {
      const double interval = d.intervals[static_cast<size_t>(p)];
      const int slot0 = p / kChannelsPerSlot;
      const int ch0 = p % kChannelsPerSlot;
      const SimCard& card = d.cards[static_cast<size_t>(slot0)];
      if (interval <= 0 || ch0 >= static_cast<int>(card.channels.size())) continue;
      const FileTime step = static_cast<FileTime>(interval) * kTicksPerMillisecond;
      FileTime& next = d.next_log[static_cast<size_t>(p)];
      // Zero marks a schedule not yet begun, so the first value falls on the present.
      if (next == 0) next = device_now;
      const SimChannel& ch = card.channels[static_cast<size_t>(ch0)];
      // Catches up on missed scans: at 100 ms, a poll 250 ms after the first value records those
      // for 100 and 200 and leaves 300 as next. Stamps use the logger's clock, so its offset is
      // taken off again for the signal.
      for (; next <= device_now; next += step) {
        if (d.buffer.size() >= options_.datalog_capacity) {
          next = device_now + step;  // memory full: the logger records nothing more
          break;
        }
        d.buffer.push_back({p, ValueOf(d, slot0, ch, next - d.clock_offset), next});
      }
    }
    if (was_empty && !d.buffer.empty()) RaiseDatalogSettings(key, d);
  }
}

void LoggerBus::TransferRetrievals(Live* live) {
  const bool publishing = publisher_ != nullptr;
  for (auto& [key, d] : devices_) {
    if (!d.retrieval_pending || !d.plugged) continue;
    d.retrieval_pending = false;
    d.retrieved_first = d.retrieved_last = 0;
    if (!d.buffer.empty()) {
      // Each poll appends position by position, so the buffer is not in time order. The stable
      // sort keeps the recorded order for equal times.
      std::stable_sort(d.buffer.begin(), d.buffer.end(),
                       [](const LoggedValue& a, const LoggedValue& b) { return a.time < b.time; });
      // A logger that lost its start time dates its data from the start the
      // program gave; otherwise its own time stamps stand.
      const FileTime first = d.buffer.front().time;
      const bool shift = d.unknown_start && d.retrieve_start != 0;
      for (const LoggedValue& v : d.buffer) {
        // With a first stamp of 5000, a value stamped 7000 is dated retrieve_start + 2000.
        const FileTime t = shift ? d.retrieve_start + (v.time - first) : v.time;
        // The range is taken before the skips below, so it also covers values that are not
        // published.
        if (d.retrieved_first == 0) d.retrieved_first = t;
        d.retrieved_last = t;
        const int slot0 = v.position / kChannelsPerSlot;
        const int ch0 = v.position % kChannelsPerSlot;
        SimCard& card = d.cards[static_cast<size_t>(slot0)];
        if (ch0 >= static_cast<int>(card.channels.size())) continue;
        SimChannel& ch = card.channels[static_cast<size_t>(ch0)];
        const int32_t id = ChannelIdLocked(key, slot0 + 1, ch0 + 1);
        if (!publishing || id == -1) continue;
        NoteRegistration(key, slot0, ch0, KindOfCard(card.code), id, ch, live);
        live->values.push_back({id, v.value, t, 0xC0});
      }
      // Emptying comes before the event, which then reports no data; the next recorded value
      // raises the event again.
      d.buffer.clear();
    }
    RaiseDatalogSettings(key, d);
  }
}

}  // namespace mv
