// The trips control's history, trip log and outside program.
#include <cstdio>

#include "common/time_format.h"
#include "platform/registry.h"
#include "trips_control/trip_log.h"
#include "trips_control/vx_trips.h"

namespace mv {

// A trip number or type out of range is refused before anything is stored, so a failed call leaves
// history, log and changed state as they were.
HRESULT VX_Trips::AddHistoryValue(int32_t id, const std::string& trip_name, double value,
                                  double level, int16_t trip_type, bool raise,
                                  int16_t trip_number, int64_t time) {
  if (!IsTripIndex(trip_number) || trip_type < 0 || trip_type > kMaxHistoryTripType) {
    return E_INVALIDARG;
  }
  HistoryEntry entry;
  entry.channel = id;
  entry.value = value;
  entry.level = level;
  entry.name = trip_name;
  entry.flags = HistoryFlags(trip_number, trip_type, raise);
  entry.time = time;
  const int slot = history_.Add(entry);
  // The line is built from the entry as stored in the slot, the same source MakeLogLine(slot)
  // reads later.
  if (log_active_) WriteLogLine(*history_.Slot(slot));
  MarkChanged();
  return S_OK;
}

// A position without an entry gives an empty text. The channel is looked up at the time of the
// call and may be null, since AddHistoryValue accepts identifiers that have no channel here.
std::string VX_Trips::MakeLogLine(int32_t pos) const {
  const HistoryEntry* entry = history_.Slot(pos);
  if (entry == nullptr) return "";
  return mv::MakeLogLine(*entry, channels_.Find(entry->channel), accuracy_, environment_.locale);
}

// A failed write goes to stderr only; the entry stays in the history and AddHistoryValue still
// answers S_OK.
void VX_Trips::WriteLogLine(const HistoryEntry& entry) {
  const std::string line =
      mv::MakeLogLine(entry, channels_.Find(entry.channel), accuracy_, environment_.locale);
  const std::string dir = environment_.data_dir.empty() ? SuiteHome() : environment_.data_dir;
  std::string error;
  if (!AppendTripLogLine(ResolveTripLogPath(log_filename_, dir), line, &error)) {
    std::fprintf(stderr, "Limtrak: trip log: %s\n", error.c_str());
  }
}

bool VX_Trips::CanCloseControl() const {
  return !execute_external_ && external_app_.empty() && execute_ids_.empty();
}

void VX_Trips::CheckLaunch(int32_t id, int trip_number) {
  if (!execute_external_) return;
  const FileTime now = GetUtcFileTime(*environment_.clock);
  // A last_start_ of 0 means no start yet, so the first matching trip need not wait. With a delay
  // of 2.5 a later trip must come at least 2.5 * kTicksPerSecond ticks after the last start.
  if (execute_delay_ > 0 && last_start_ != 0) {
    const auto delay = static_cast<FileTime>(static_cast<double>(execute_delay_) *
                                             static_cast<double>(kTicksPerSecond));
    if (now < last_start_ + delay) return;
  }
  // The two lists run in parallel: element i of both forms one identifier and trip number pair.
  for (size_t i = 0; i < execute_ids_.size(); ++i) {
    if (execute_ids_[i] == id && execute_trip_numbers_[i] == trip_number) {
      ExecuteExternalNow();
      // Set even when the launch failed, so a program that cannot start is also retried only after
      // the delay.
      last_start_ = GetUtcFileTime(*environment_.clock);
    }
  }
}

// Looks at neither execute_external_ nor the delay, and leaves last_start_ alone; CheckLaunch
// handles those.
void VX_Trips::ExecuteExternalNow() {
  if (external_app_.empty()) return;
  const CommandLineParts parts = SplitExternalCommand(external_app_);
  std::string error;
  if (!environment_.launcher->Launch(parts.program, SplitParameters(parts.parameters), &error)) {
    std::fprintf(stderr, "Limtrak: external application: %s\n", error.c_str());
  }
}

int32_t VX_Trips::GetExecuteTrips(std::vector<int32_t>* ids,
                                  std::vector<int16_t>* trip_numbers) const {
  *ids = execute_ids_;
  *trip_numbers = execute_trip_numbers_;
  // A closing 0 follows the pairs but is not counted: two pairs give lists of three elements and
  // the answer 2.
  ids->push_back(0);
  trip_numbers->push_back(0);
  return static_cast<int32_t>(execute_ids_.size());
}

// Everything is checked before either list changes, so both keep equal length. Elements beyond
// count are ignored.
HRESULT VX_Trips::SetExecuteTrips(int32_t count, std::span<const int32_t> ids,
                                  std::span<const int16_t> trip_numbers) {
  if (count < 0 || count > kMaxExecuteTrips) return E_INVALIDARG;
  const auto n = static_cast<size_t>(count);
  if (ids.size() < n || trip_numbers.size() < n) return E_INVALIDARG;
  execute_ids_.assign(ids.begin(), ids.begin() + count);
  execute_trip_numbers_.assign(trip_numbers.begin(), trip_numbers.begin() + count);
  return S_OK;
}

}  // namespace mv
