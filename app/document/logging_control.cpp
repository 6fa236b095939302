/*
 * Writes the status log and the manual log's start and stop markers, sets up temporary log groups
 * on the server, shows the state of the log groups and stops loggers that are recording. The
 * document holds the state of the manual log: one flag tells whether a start marker is in the
 * file, another whether the current period has its name. A start sets these flags and a stop
 * clears them, so the two belong in pairs. The server, status panels and dialogs are optional, and
 * each use tests for them first.
 */
#include "app/document/logging_control.h"
#include "platform/ascii.h"

#include <cstdio>
#include <ctime>

#include "app/document/manual_log_file.h"
#include "app/document/document_context.h"
#include "common/time_format.h"
#include "platform/file_util.h"
#include "platform/registry.h"
#include "platform/time_zone.h"

namespace mv {
namespace {

constexpr int32_t kActiveTextID = 1326;
constexpr int32_t kInactiveTextID = 1327;
constexpr int32_t kRulesActiveTipID = 1328;
constexpr int32_t kRulesInactiveTipID = 1329;
constexpr int32_t kMaxServerChannels = 10000;
// The panels carry the keys GRP0 to GRP9, so groups beyond the tenth have no panel.
constexpr int kMaxGroupPanels = 10;
constexpr uint64_t kLoggerStopWaitMs = 10000;
constexpr int32_t kRuleTypeManual = 6;
// Added to the rule type: a load step gets 6 + 128 = 134, other temporary groups get 6.
constexpr int32_t kRuleOneValueFlag = 128;
constexpr const char* kSaveError = " (SAVE ERROR!)";
// The owner may read and write the file, everyone else may only read it.
constexpr unsigned kLogFileMode = 0644;

std::tm LocalTime(FileTime t) {
  std::tm local{};
  (void)LocalCalendarTime(FileTimeToUnixNanos(t) / 1'000'000'000, &local);  // zeros when unrepresentable
  return local;
}

std::string TwoDigits(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

}  // namespace

LoggingControl::LoggingControl(clsSettings& document, const Clock& clock)
    : document_(document), clock_(clock) {}

// Falls back to a point, so numbers in the manual log always have a separator.
std::string LoggingControl::DecimalSeparator() const {
  const std::string& sep = Program().locale.decimal_separator;
  return sep.empty() ? "." : sep;
}

// Only type 0 gets a file per day, placed in the folder of the path the document supplies. Other
// types and an empty path are returned unchanged, and callers treat empty as nowhere to write.
std::string LoggingControl::LogFileName(int16_t log_type) const {
  std::string path = document_.LogFileName(log_type);
  if (log_type != 0 || path.empty()) return path;
  // The day is that of the clock the lines are stamped with.
  const std::tm local = LocalTime(clock_.Now());
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  const size_t name = path.find_last_of("/\\");
  // Without a separator, name is npos and name + 1 wraps to 0, leaving the folder part empty. On 5
  // March 2024 "/a/x.txt" becomes "/a/status_log_20240305.txt".
  return path.substr(0, name + 1) + "status_log_" + date + ".txt";
}

std::string LoggingControl::StatusLine(const std::string& txt) const {
  const std::tm t = LocalTime(clock_.Now());
  const LocaleInfo& locale = Program().locale;
  const std::string day = TwoDigits(t.tm_mday);
  // Months count from 0 and years from 1900 in std::tm, hence the two additions.
  const std::string month = TwoDigits(t.tm_mon + 1);
  const std::string year = std::to_string(t.tm_year + 1900);
  const std::string& ds = locale.date_separator;
  std::string date;
  switch (locale.date_order) {
    case kDateOrderDayMonthYear:
      date = day + ds + month + ds + year;
      break;
    case kDateOrderYearMonthDay:
      date = year + ds + month + ds + day;
      break;
    // Month first also serves any date order not listed above.
    default:
      date = month + ds + day + ds + year;
      break;
  }
  const std::string& ts = locale.time_separator;
  const std::string time = TwoDigits(t.tm_hour) + ts + TwoDigits(t.tm_min) + ts + TwoDigits(t.tm_sec);
  return date + " " + time + ": " + txt;
}

void LoggingControl::StoreInLog(int16_t log_type, const std::string& txt) {
  // One event, one line: a line break in the text (a device or log name
  // from outside) would forge a line of its own, and NUL or an escape
  // sequence would hide or redraw what a reader of the log sees.
  std::string line = BlankedControls(StatusLine(txt));
  const std::string path = LogFileName(log_type);
  // The archive folder may be shared: the log is appended only when it is
  // a regular file of the user, never through a link planted there.
  if (path.empty() || !AppendToFile(path, line + "\r\n", nullptr, kLogFileMode)) {
    // The mark reaches the panel alone, since the file could not be written.
    line += kSaveError;
  }
  if (window_.panels != nullptr) window_.panels->SetPanelText("INFO", line);
}

// A name holding a slash, backslash or colon counts as a full path and is used as it stands; a
// bare name is placed in the suite's home folder.
std::string LoggingControl::logfile() const {
  const std::string& name = document_.szLogFile;
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  return SuiteHome() + "/" + name;
}

std::string LoggingControl::LogFileNoPath() const {
  const std::string& name = document_.szLogFile;
  size_t cut = name.find_last_of("\\/");
  // The colon matters only when there is no slash: "C:log.txt" gives "log.txt", and so does
  // "C:\a\log.txt" by its last backslash.
  if (cut == std::string::npos) cut = name.rfind(':');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The flag lets one period have just one start line. It is set only after a successful write, so a
// failed attempt is repeated on the next call.
void LoggingControl::StoreLogStartMarker(int32_t rule, int64_t time) {
  if (document_.LogStartMarked) return;
  const std::string path = LogFileName(1);
  if (path.empty() || !AppendToManualLog(path, ManualLogStartLine(rule, time, DecimalSeparator()))) {
    return;
  }
  document_.LogStartMarked = true;
}

void LoggingControl::StoreLogStopMarker(int32_t rule, int64_t time, const std::string& name) {
  const std::string path = LogFileName(1);
  if (path.empty() ||
      !AppendToManualLog(path, ManualLogStopLine(rule, time, name, DecimalSeparator()))) {
    return;
  }
  // Reached only when the stop line is in the file; after a failed write the period still counts
  // as started. ManualLogStoreStop instead ends it in any case.
  document_.LogStartMarked = false;
}

void LoggingControl::ManualLogStoreStart(const std::string& name, int32_t rule) {
  StoreLogStartMarker(rule, static_cast<int64_t>(GetUtcFileTime(clock_)));
  // A name passed in is used as it is, without numbering or dialog, and ManualLogHasName stays
  // untouched.
  if (!name.empty()) {
    document_.ManualLogName = name;
    return;
  }
  // Keeps a second start within the same period from moving on to yet another name.
  if (document_.ManualLogHasName) return;
  document_.ManualLogName = clsSettings::MakeNextName(document_.ManualLogName);
  // The next name is already set when the dialog opens, so it serves as the proposal and remains
  // if the user cancels. An embedded program doesn't ask.
  if (document_.ManualLogAskForName && !Program().embedded) ManualLogNameDialog();
  document_.ManualLogHasName = true;
}

void LoggingControl::ManualLogNameDialog() {
  UserSettings machine_store;
  // The store handed in takes precedence; the local one is the fallback and lives only for this
  // call.
  UserSettings& store = user_settings_ != nullptr ? *user_settings_ : machine_store;
  const std::string app = DocumentText(Program().edition.product_name_id);
  int copy = 1;
  const std::string setting = store.GetSetting(app, "Settings", "CopyLogNameToGraphics", "1");
  // A missing setting reads as "1" and so means yes, while text that doesn't start with a number
  // means no.
  if (std::sscanf(setting.c_str(), "%d", &copy) != 1) copy = 0;
  document_.CopyLogNameToGfxTitle = copy > 0;
  // Without a dialog, or after a cancel, neither the setting is saved nor the graphics titles
  // changed.
  if (!window_.experiment_name_dialog || !window_.experiment_name_dialog(document_)) return;
  (void)store.SaveSetting(app, "Settings", "CopyLogNameToGraphics",
                          document_.CopyLogNameToGfxTitle ? "1" : "0");
  if (!document_.ManualLogName.empty() && document_.CopyLogNameToGfxTitle &&
      window_.set_graphics_titles) {
    window_.set_graphics_titles(document_.ManualLogName);
  }
}

HRESULT LoggingControl::ManualLogStoreStop(int32_t rule) {
  std::vector<int32_t> ids;
  HRESULT hr = S_OK;
  // Without a server hr stays S_OK and only the stop line is written. If the query fails, nothing
  // goes into the file, but the flags below are still cleared.
  if (server_ != nullptr) hr = server_->GetManualLogChannelIDs(rule, &ids);
  if (SUCCEEDED(hr)) {
    const std::string path = LogFileName(1);
    std::string lines;
    if (!ids.empty()) lines += ManualLogChannelLine(rule, ids);
    // Channel line and stop line go out in one append, with the channels ahead of the stop that
    // closes their period.
    lines += ManualLogStopLine(rule, static_cast<int64_t>(GetUtcFileTime(clock_)),
                               document_.ManualLogName, DecimalSeparator());
    if (!path.empty()) (void)AppendToManualLog(path, lines);
  }
  // The period ends in memory whatever happened to the file.
  document_.LogStartMarked = false;
  document_.ManualLogHasName = false;
  return hr;
}

// An identifier whose kind has no family counts as not measuring.
bool LoggingControl::Measures(int32_t id) {
  const ChannelAddress at = document_.GetDeviceSlotChannelNrByID(id);
  const DeviceFamily* family = document_.families().Find(at.kind);
  return family != nullptr && family->Measures(document_, at);
}

HRESULT LoggingControl::CreateTemporaryLogGroup(const std::string& group_name, bool is_loadstep) {
  if (server_ == nullptr) return E_POINTER;
  std::vector<int32_t> ids;
  HRESULT hr = server_->GetChannelIDs(kMaxServerChannels, &ids);
  if (FAILED(hr)) return hr;
  std::erase_if(ids, [this](int32_t id) { return !Measures(id); });
  // S_FALSE is also a success code, so a caller testing only for failure won't notice that no
  // group was created.
  if (ids.empty()) return S_FALSE;
  LogRuleDefinition rule;
  rule.name = group_name;
  rule.type = kRuleTypeManual + (is_loadstep ? kRuleOneValueFlag : 0);
  rule.trip_channels.assign(2, 0);
  rule.trip_numbers.assign(2, 0);
  int32_t rule_number = -1;
  // The rule has to come first, because the group refers to it by the number the server returns
  // here.
  hr = server_->AddLogRule(rule, &rule_number);
  if (FAILED(hr)) return hr;
  int32_t group = -1;
  return server_->AddLogGroup(group_name, ids, {static_cast<int16_t>(rule_number)}, &group);
}

void LoggingControl::UpdateLogGroupStatus(int16_t count, std::span<const bool> inuse,
                                          std::span<const bool> active, bool log_disabled) {
  // The states are 0 for enabled but idle, 1 for at least one active group, 2 for disabled and 3
  // for no group in use.
  int state = log_disabled ? 2 : 0;
  bool any_in_use = false;
  if (StatusPanels* panels = window_.panels) {
    panels->UseStatusImages();
    for (int i = 0; i < kMaxGroupPanels; ++i) {
      const std::string key = "GRP" + std::to_string(i);
      // Every group panel is removed and those in use are added again, so panels of groups that
      // are gone disappear too.
      panels->RemovePanel(key);
      const auto at = static_cast<size_t>(i);
      // The spans may be shorter than count; a group beyond their end is treated as not in use.
      if (i >= count || at >= inuse.size() || !inuse[at]) continue;
      any_in_use = true;
      panels->AddPanel(key);
      if (at < active.size() && active[at] && !log_disabled) {
        panels->SetPanelIcon(key, 1);
        state = 1;
      } else {
        panels->SetPanelIcon(key, 0);
      }
    }
    // Overrides the disabled state as well. State 3 adds no wording, so the panel's text is just
    // "3" and its tip is empty.
    if (!any_in_use) state = 3;
    std::string text = std::to_string(state);
    std::string tip;
    if (state == 0 || state == 1) {
      text += DocumentText(kActiveTextID);
      tip = DocumentText(kRulesActiveTipID);
    } else if (state == 2) {
      text += DocumentText(kInactiveTextID);
      tip = DocumentText(kRulesInactiveTipID);
    }
    // The panel is touched only when its text differs, which spares a redraw on each status
    // update.
    if (panels->PanelText("ACT") != text) {
      panels->SetPanelText("ACT", text);
      panels->SetPanelToolTip("ACT", tip);
      panels->RedrawPanel("ACT");
    }
  }
  // The loggers are told even when there are no panels.
  for (int i = 0; i < kMaxLoggers; ++i) {
    if (const LoggerPtr logger = document_.intDevs(i)) logger->UpdateLogGroupStatus();
  }
}

HRESULT LoggingControl::LogGroupName(int16_t group, std::string* name) {
  name->clear();
  if (server_ == nullptr) return E_POINTER;
  bool found = false;
  std::string text;
  // Groups count from 1 here and from 0 on the server, so group 1 asks for index 0. An unknown
  // group gives S_OK with an empty name.
  const HRESULT hr = server_->GetLogGroup(static_cast<int16_t>(group - 1), &text, &found);
  if (FAILED(hr)) return hr;
  if (found) *name = std::move(text);
  return S_OK;
}

void LoggingControl::ForEachLogger(const std::function<void(LoggerDevice&)>& f) const {
  for (int i = 0; i <= document_.MaxAddress && i < kMaxLoggers; ++i) {
    // The local pointer keeps the logger alive while f runs, even if its table entry is replaced
    // meanwhile.
    if (const LoggerPtr logger = document_.intDevs(i)) f(*logger);
  }
}

// Answers false while a stop is running and after one that timed out, whatever the loggers report.
bool LoggingControl::VantrelIsLogging() const {
  if (ignore_logging_) return false;
  bool logging = false;
  ForEachLogger([&](LoggerDevice& logger) { logging |= logger.Connected() && logger.LogActive(); });
  return logging;
}

void LoggingControl::VantrelStopLogging() {
  // A second request from inside the wait joins the one that runs.
  if (waiting_) return;
  document_.SetManualLogActiveQuietly(false);
  ignore_logging_ = true;
  ForEachLogger([](LoggerDevice& logger) {
    if (!logger.LogActive()) return;
    logger.StopDatalog();
    logger.AllowDatalogRetrieval();
  });
  waiting_ = true;
  // Measured on the monotonic clock, so setting the system time can't stretch or cut the wait of
  // 10 seconds.
  const uint64_t deadline = clock_.MonotonicMillis() + kLoggerStopWaitMs;
  bool busy = true;
  while (busy && clock_.MonotonicMillis() < deadline) {
    busy = false;
    for (int i = 0; i <= document_.MaxAddress && i < kMaxLoggers; ++i) {
      if (window_.pump) window_.pump();
      // Fetched after the pump, since events handled there may have changed the table.
      const LoggerPtr logger = document_.intDevs(i);
      // A logger holds up the wait while it still records or still has data to be read.
      // Disconnected loggers are not waited for, as neither can be expected to end.
      if (logger && logger->Connected() && (logger->LogActive() || logger->HasMeasurementData())) {
        busy = true;
      }
    }
  }
  waiting_ = false;
  // Gave up: the loggers stay ignored so closing is not asked about again.
  ignore_logging_ = busy;
}

HRESULT LoggingControl::ShowLogruleConfiguration() {
  LogRulesComponent* rules = document_.LogRules();
  if (rules == nullptr || !rules->ShowConfiguration()) return S_OK;
  if (server_ != nullptr) {
    int16_t switched = 0;
    // A failure here returns before the host is told and before the document is marked changed.
    const HRESULT hr = server_->ActivateManualLogRule(-1, document_.ManualLogActive(), &switched);
    if (FAILED(hr)) return hr;
  }
  if (DocumentHost* host = document_.host()) host->UpdateLogGroupStatus();
  document_.bDocumentChanged = true;
  return S_OK;
}

void LoggingControl::ShowExtractionDialog() {
  if (ExtractorComponent* extractor = document_.Extractor()) extractor->ShowExtraction();
}

void LoggingControl::ExportData(int64_t start, int64_t stop, bool use_channel_list,
                                const std::vector<int32_t>& channels, const std::string& name) {
  ExtractorComponent* extractor = document_.Extractor();
  if (extractor == nullptr) return;
  // The range, name and list must be set before the extraction is shown. An empty name or an
  // unused list isn't passed on, so the extractor keeps what it had.
  extractor->SetTimeRange(start, stop);
  if (!name.empty()) extractor->SetDataName(name);
  if (use_channel_list) extractor->SetChannelList(channels);
  extractor->ShowExtraction();
}

void LoggingControl::ShowCleanArchDialog() {
  if (ExtractorComponent* extractor = document_.Extractor()) extractor->ShowCleanArchives();
}

bool LoggingControl::RemoveManualLogRanges(const std::vector<bool>& remove, std::string* error) {
  // A running log still appends to this file, so its ranges can't be removed until it has stopped.
  if (document_.ManualLogActive()) {
    *error = "a manual log is running";
    return false;
  }
  const std::string path = LogFileName(1);
  if (path.empty()) {
    *error = "the document has no archive folder";
    return false;
  }
  // The mv:: prefix is needed because the method of the same name would otherwise hide the
  // function that does the work.
  return mv::RemoveManualLogRanges(path, remove, error);
}

}  // namespace mv
