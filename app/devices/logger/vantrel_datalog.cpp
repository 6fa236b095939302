// The logger's datalog: the settings string the device reports, the scan
// intervals sent to it, its start and stop, the log state the server
// reports, and the retrieval of logged data into the server's archive.
#include <cstdint>

#include "app/devices/logger/logger_text.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/shell/server_events.h"
#include "common/time_format.h"
#include "controls/logger/interval_text.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

// The |1 in this text is replaced with the logger's name before the question is shown.
constexpr int32_t kUnsavedDataTextID = 1192;
// The unsaved-data question is asked only this soon after the firmware
// version was read, that is right after the device (re)connected.
constexpr int64_t kQuestionWindow = 50'000'000;  // 5 s in FILETIME units
// The manual-log rule of markers written by a retrieval.
constexpr int32_t kRetrievalRule = -1;

}  // namespace

// Parsing comes before the listeners are told, so a listener that looks at the channels or the log
// flags already finds the new values. The held reference keeps the device alive through the
// question box, the retrieval dialog and the listener calls, during which other owners may let go.
void clsVantrelDevice::ProcessDatalogSettingsEvent(const std::string& settings) {
  const auto keep = shared_from_this();
  if (ParseDatalogSettings(settings)) StartRetrieveDatalog();
  const bool manual_log = services_->document != nullptr && services_->document->ManualLogActive();
  // During a manual log this branch is skipped, because ParseDatalogSettings then returns before
  // it updates has_measurement_data_, and the old value must not end a running retrieval.
  if (!has_measurement_data_ && !manual_log) StopRetrieving();
  RaiseNewDatalogSettings(settings);
}

// Field 0 is a number whose sign is tested, field 1 holds the flag bits, and from field 2 on come
// scan intervals, four per slot. With "0,3,1,0,0,0,5" the device is logging and holds data, slot 1
// channel 1 gets interval 1, slot 2 channel 1 gets 5, and the other channels get 0.
bool clsVantrelDevice::ParseDatalogSettings(const std::string& settings) {
  const std::vector<std::string_view> fields = CommaFields(settings);
  if (services_->document != nullptr && services_->document->ManualLogActive()) {
    // Only the flag word between the first and the second comma counts: a
    // device that does not log is started.
    if (fields.size() < 3) return false;
    if ((FieldInt32(fields[1]) & 1) == 0) (void)control_.Call(kd7400::kStartDatalog);
    return false;
  }
  // A negative first field leaves the flags and all scan intervals as they were.
  if (FieldInt16(fields[0]) < 0) return false;

  bool save_request = false;
  // A field is there only when the string holds it (an empty string has
  // none, not one empty field).
  const size_t count = settings.empty() ? 0 : fields.size();
  // Without a flag field the value is 0, which clears all three log states below.
  const int32_t flags = count >= 2 ? FieldInt32(fields[1]) : 0;
  if (flags & 2) {
    has_measurement_data_ = true;
    const Clock& clock = services_->clock != nullptr ? *services_->clock : SystemClock::Instance();
    const int64_t now = static_cast<int64_t>(GetUtcFileTime(clock));
    // If now is 1,000,000,000, the version must have been read after 950,000,000 for the question
    // to appear.
    if (firmware_read_time_ > now - kQuestionWindow) {
      std::string text = ReplaceFirst(DocumentText(kUnsavedDataTextID), "|1", Name());
      save_request = AskYesNo(text);
      // Cleared whatever the answer, so later settings strings do not ask again until
      // CheckFirmware stores a new time.
      firmware_read_time_ = 0;
    }
  } else {
    has_measurement_data_ = false;
  }
  // StartRetrieveDatalog uses this bit to decide whether the user must supply a start time. Flags
  // of 5, for example, mean logging with the start time missing.
  missing_log_start_time_ = (flags & 4) != 0;
  log_active_ = (flags & 1) != 0;

  bool changed = false;
  size_t field = 2;
  int16_t slot = 1, channel = 1;
  // A field is used up even where ChannelAt finds no channel, which keeps later fields aligned:
  // field 2 is slot 1 channel 1 and field 6 is slot 2 channel 1, whatever cards are fitted.
  for (; slot <= slot_count_ && field < count; ++field) {
    const double interval = FieldNumber(fields[field]);
    if (const ChannelPtr ch = ChannelAt(slot, channel); ch && ch->ScanInterval() != interval) {
      changed = true;
      ch->SetScanInterval(interval);
    }
    if (++channel > 4) {
      channel = 1;
      ++slot;
    }
  }
  // Positions the string did not reach log nothing.
  for (; slot <= slot_count_; ++slot, channel = 1) {
    // Slot and channel carry on from the loop above, so a slot that was only partly covered is
    // finished first. After three intervals this starts at slot 1 channel 4, then goes to slot 2
    // channel 1.
    for (; channel <= 4; ++channel) {
      if (const ChannelPtr ch = ChannelAt(slot, channel); ch && ch->ScanInterval() != 0) {
        changed = true;
        ch->SetScanInterval(0);
      }
    }
  }
  if (changed) RefreshContents();
  return save_request;
}

// A result of 0 or more is the zero-based position whose interval was cleared. A negative result
// is the control's own answer, or -1 when the call failed or its answer could not be read.
int16_t clsVantrelDevice::SetDatalogConfiguration() {
  std::string list;
  for (int16_t s = 1; s <= slot_count_; ++s) {
    for (int16_t c = 1; c <= 4; ++c) {
      double interval = 0;
      if (const ChannelPtr ch = ChannelAt(s, c)) {
        interval = ch->ScanInterval();
        if (interval < 0) interval = 0;
        // The limited value is written back so that the channel and the list sent to the control
        // agree.
        ch->SetScanInterval(interval);
      }
      // Positions without a channel send 0, since the place in the list is what identifies slot
      // and channel.
      list += "," + ShortNumber(interval);
    }
  }
  if (!list.empty()) list.erase(0, 1);
  Variant answer;
  if (FAILED(control_.CallWithText(kd7400::kSetIntervals, list, &answer))) return -1;
  int16_t result = -1;
  if (FAILED(answer.ToInt16(&result))) return -1;
  if (result >= 0) {
    // Only a position that names an existing channel is cleared.
    const auto slot = static_cast<int16_t>(result / 4 + 1);
    // Position 6 gives slot 6 / 4 + 1 = 2 and channel 6 % 4 + 1 = 3.
    const auto channel = static_cast<int16_t>(result % 4 + 1);
    if (const ChannelPtr ch = ChannelAt(slot, channel)) ch->SetScanInterval(0);
    return result;
  }
  // The intervals the control reports as in use replace the requested ones. An empty report leaves
  // the channels as they are.
  const std::string in_use = control_.TextOr(kd7400::kIntervalsInUse, "");
  if (!in_use.empty()) {
    const std::vector<std::string_view> fields = CommaFields(in_use);
    for (size_t p = 0; p < fields.size(); ++p) {
      const auto slot = static_cast<int16_t>(p / 4 + 1);
      const auto channel = static_cast<int16_t>(p % 4 + 1);
      if (slot > kMaxLoggerSlots) break;
      if (const ChannelPtr ch = ChannelAt(slot, channel)) ch->SetScanInterval(FieldNumber(fields[p]));
    }
  }
  return result;
}

bool clsVantrelDevice::StartDatalog() {
  (void)control_.Call(kd7400::kStartDatalog);
  // log_active_ is not touched here; it follows from the next settings string or from
  // UpdateLogGroupStatus.
  RefreshContents();
  return true;
}

void clsVantrelDevice::StopDatalog() { (void)control_.Call(kd7400::kStopDatalog); }

void clsVantrelDevice::AllowDatalogRetrieval() {
  (void)control_.Put(kd7400::kAllowRetrieval, Variant(true));
}

// This can only turn log_active_ on. Clearing it is left to ParseDatalogSettings.
void clsVantrelDevice::UpdateLogGroupStatus() {
  if (!services_->channel_log_activation) return;
  std::vector<int32_t> ids;
  for (int16_t s = 1; s <= slot_count_; ++s) {
    for (int16_t c = 1; c <= 4; ++c) {
      const ChannelPtr ch = ChannelAt(s, c);
      if (ch && ch->ScanInterval() > 0 && ch->id() != -1) ids.push_back(ch->id());
    }
  }
  std::vector<bool> active;
  if (FAILED(services_->channel_log_activation(ids, &active))) return;
  for (bool on : active) {
    if (on) log_active_ = true;
  }
}

void clsVantrelDevice::StartRetrieveDatalog() {
  if (!services_->ask_log_start) return;
  LogStartRequest request;
  if (services_->document != nullptr) {
    request.name = clsSettings::MakeNextName(services_->document->ManualLogName);
  }
  request.ask_time = missing_log_start_time_;
  if (missing_log_start_time_ && services_->most_recent_archive_timestamp) {
    int64_t newest = 0;
    if (SUCCEEDED(services_->most_recent_archive_timestamp(
            control_.Int32Or(kd7400::kChannelId, 0), control_.Int32Or(kd7400::kChannelMask, 0),
            &newest))) {
      request.min_time = newest;
    }
  }
  // A declined dialog leaves the document's log name unchanged and starts nothing.
  if (!services_->ask_log_start(&request)) return;
  // A start of 0 is passed on when the device did not report its start time as missing.
  const int64_t start = missing_log_start_time_ ? request.time : 0;
  if (services_->document != nullptr) services_->document->ManualLogName = request.name;
  BeginRetrieval(start);
}

void clsVantrelDevice::BeginRetrieval(int64_t start_time) {
  (void)control_.Put(kd7400::kRetrieveStart, Variant::Currency(start_time));
  // Start time and forced archiving are set before retrieval is allowed, so both are in place when
  // data may begin to arrive.
  if (services_->force_archiving) {
    (void)services_->force_archiving(control_.Int32Or(kd7400::kChannelId, 0),
                                     control_.Int32Or(kd7400::kChannelMask, 0), true);
  }
  (void)control_.Put(kd7400::kAllowRetrieval, Variant(true));
  if (services_->show_retrieval_progress) services_->show_retrieval_progress(shared_from_this());
}

void clsVantrelDevice::StopRetrieving() {
  if (services_->force_archiving) {
    (void)services_->force_archiving(control_.Int32Or(kd7400::kChannelId, 0),
                                     control_.Int32Or(kd7400::kChannelMask, 0), false);
  }
  (void)control_.Put(kd7400::kAllowRetrieval, Variant(false));
  // Both values are placeholders that the call fills in with the start and stop of the retrieved
  // range.
  ArgumentList range{Argument{Variant::Currency(0), true}, Argument{Variant::Currency(0), true}};
  if (FAILED(control_.Call(kd7400::kRetrievedRange, range))) return;
  int64_t start = 0, stop = 0;
  if (FAILED(range[0].value.ToCurrency(&start)) || FAILED(range[1].value.ToCurrency(&stop))) return;
  // Without a positive start there is no retrieved range to mark, so neither marker is written.
  if (start <= 0) return;
  const std::string name = services_->document != nullptr ? services_->document->ManualLogName : "";
  if (services_->store_log_start_marker) services_->store_log_start_marker(kRetrievalRule, start);
  if (services_->store_log_stop_marker) services_->store_log_stop_marker(kRetrievalRule, stop, name);
}

}  // namespace mv
