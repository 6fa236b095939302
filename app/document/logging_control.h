#ifndef MV_APP_DOCUMENT_LOGGING_CONTROL_H_
#define MV_APP_DOCUMENT_LOGGING_CONTROL_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/document/logging_server.h"
#include "app/document/settings.h"
#include "app/document/status_panels.h"
#include "platform/clock.h"
#include "platform/user_settings.h"

namespace mv {

// What logging control needs of the main window beyond DocumentHost. Every
// member may stay unset (no main window yet): the step is then skipped.
struct LoggingWindow {
  // The status bar; null while there is none.
  StatusPanels* panels = nullptr;
  // Lets the window messages run once (timer ticks, server events). It must
  // not deliver user input: while the loggers are waited for, nothing may
  // close or open a document.
  std::function<void()> pump;
  // The manual-log name dialog (dlgExperimentName), modal over the main
  // window: shows the document's ManualLogName, ManualLogAskForName and
  // CopyLogNameToGfxTitle and on OK writes them back; true when accepted.
  std::function<bool(clsSettings& document)> experiment_name_dialog;
  // frmMain.SetGraphicsTitles.
  std::function<void(const std::string& name)> set_graphics_titles;
};

// The logging members of the document: the day's status log, the start and
// stop markers of manual.log, manual-log names, the temporary log group, the
// log-group panels of the status bar and the wait for loggers that still
// log. One per document, living as long as it; user-interface thread only.
// Server failures are returned to the caller (nothing is caught here).
class LoggingControl {
 public:
  // `document` and `clock` outlive this object.
  LoggingControl(clsSettings& document, const Clock& clock);

  void SetServer(LoggingServer* server) { server_ = server; }
  void SetWindow(LoggingWindow window) { window_ = std::move(window); }
  // The per-user settings store (the machine's one when unset).
  void SetUserSettings(UserSettings* settings) { user_settings_ = settings; }

  // Path of a log file of the document (clsSettings::LogFileName); the
  // status log is named for the local date of the clock.
  std::string LogFileName(int16_t log_type) const;
  // Appends "<short date> <long time>: <txt>" to the log file of `log_type`
  // and shows the line in the "INFO" panel; a file that cannot be opened
  // gets nothing and the panel shows the line with " (SAVE ERROR!)".
  void StoreInLog(int16_t log_type, const std::string& txt);
  // The line StoreInLog writes for the clock's current time.
  std::string StatusLine(const std::string& txt) const;

  // The data log file name. A bare name (no folder, no drive) resolves in
  // the per-user suite home, never in the program's folder.
  std::string logfile() const;
  void SetLogfile(const std::string& name) { document_.szLogFile = name; }
  // The name after its last "\" or "/", else after its last ":".
  std::string LogFileNoPath() const;

  // Writes the start line once per period (LogStartMarked).
  void StoreLogStartMarker(int32_t rule, int64_t time);
  // Writes the stop line whatever LogStartMarked holds, then clears it.
  void StoreLogStopMarker(int32_t rule, int64_t time, const std::string& name);
  // Begins a manual-log period: the start marker now; a non-empty `name`
  // becomes ManualLogName; otherwise a new name is numbered on (and asked
  // for when the document says so and no automation client drives us).
  void ManualLogStoreStart(const std::string& name, int32_t rule);
  void ManualLogNameDialog();
  // Ends the period: the channel line of the manual rules' channels (when
  // any) and the stop line; LogStartMarked and ManualLogHasName are cleared
  // even when the file cannot be written.
  [[nodiscard]] HRESULT ManualLogStoreStop(int32_t rule);

  // One manual log rule (one-value when `is_loadstep`) and one log group
  // over every channel that measures now. S_FALSE and nothing created when
  // no channel measures.
  [[nodiscard]] HRESULT CreateTemporaryLogGroup(const std::string& group_name, bool is_loadstep);
  // The "GRP0".."GRP9" panels and the "ACT" panel for `count` groups, then
  // every logger's own status. `inuse` and `active` hold at least `count`
  // entries (missing ones count as false).
  void UpdateLogGroupStatus(int16_t count, std::span<const bool> inuse,
                            std::span<const bool> active, bool log_disabled);
  // Name of server log group `group` (1-based); "" when there is none.
  [[nodiscard]] HRESULT LogGroupName(int16_t group, std::string* name);

  // True when a connected logger logs, unless the user chose to ignore it.
  bool VantrelIsLogging() const;
  void VantrelIgnoreLogging() { ignore_logging_ = true; }
  // Stops every logger's data log and waits at most 10 s (monotonic) for
  // them to finish, letting the window messages run. Afterwards the loggers
  // are still ignored only when the wait gave up.
  void VantrelStopLogging();
  // The log-rules dialog; when the rules changed, the manual state is
  // applied to every manual rule again, the main window's group status is
  // updated and the document marked changed.
  [[nodiscard]] HRESULT ShowLogruleConfiguration();
  void ShowExtractionDialog();
  // The extraction dialog prepared for a time range (CURRENCY raw values),
  // a data name when not empty, and `channels` when `use_channel_list`.
  void ExportData(int64_t start, int64_t stop, bool use_channel_list,
                  const std::vector<int32_t>& channels, const std::string& name);
  void ShowCleanArchDialog();
  // Removes the marked periods from manual.log (RemoveManualLogRanges).
  // Refused while a manual log runs, so its open period is never touched.
  [[nodiscard]] bool RemoveManualLogRanges(const std::vector<bool>& remove, std::string* error);

  // True while VantrelStopLogging waits; document commands must refuse.
  [[nodiscard]] bool WaitingForLoggers() const { return waiting_; }

 private:
  std::string DecimalSeparator() const;
  void ForEachLogger(const std::function<void(LoggerDevice&)>& f) const;
  bool Measures(int32_t id);

  clsSettings& document_;
  const Clock& clock_;
  LoggingServer* server_ = nullptr;
  LoggingWindow window_;
  UserSettings* user_settings_ = nullptr;
  bool ignore_logging_ = false;  // bIgnoreLogging
  bool waiting_ = false;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_LOGGING_CONTROL_H_
