#ifndef MV_SERVER_CORE_DIAGNOSTICS_DIAGNOSTIC_LOG_H_
#define MV_SERVER_CORE_DIAGNOSTICS_DIAGNOSTIC_LOG_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/filetime.h"
#include "platform/hresult.h"
#include "platform/mutex.h"

namespace mv {

// The server's rotating text log of events and failed calls, for the maker's
// support; nothing in the server reads it back. It is off unless the DWORD
// "COMErrorLog" is non-zero; while off it looks again at most every 30 s, and
// once on it stays on for the life of the object. Lines read
//   "20250102 13:04:05.678 (0000a1b2): text\n"
// (local time, kernel thread id). A message equal to the previous one is only
// counted; the next different message is preceded by
// "last msg repeated N times" (N = how often the previous one occurred).
// After "COMErrorLines" lines (1000 by default) the current file
// <base>1.txt replaces <base>2.txt and a new current file begins, so the log
// never grows without bound. Every failure (directory, open, rename) is
// silent: the server's work never depends on its diagnostics.
// Thread-safe: writes are serialised by the object's own mutex, which is
// taken last (never hold it while taking another lock).
class DiagnosticLog {
 public:
  // Reads one DWORD switch ("COMErrorLog" or "COMErrorLines"); nullopt when
  // it is missing. The server passes one that reads the registry key
  // HKLM "Software\Marvelt Virerovaraz".
  using SwitchReader = std::function<std::optional<uint32_t>(const std::string& name)>;

  static constexpr uint32_t kDefaultMaxLines = 1000;
  static constexpr FileTime kRecheckInterval = 30 * kTicksPerSecond;
  // Messages are cut to this many characters.
  static constexpr size_t kMaxMessageChars = 499;

  // `directory` is created (mode 0700) when the log is first enabled; the
  // files are `directory`/`base_name`1.txt and 2.txt. `clock` and the reader
  // must outlive the object.
  DiagnosticLog(const Clock& clock, std::string directory, SwitchReader read_switch,
                std::string base_name = "Valdock_CErr");

  // Writes one message (without line end) when the log is enabled.
  void Write(std::string_view message);

  bool enabled() const;
  std::string CurrentPath() const { return directory_ + "/" + base_name_ + "1.txt"; }
  std::string PreviousPath() const { return directory_ + "/" + base_name_ + "2.txt"; }

  // Makes `log` the process-wide log that LogLine and LogComError write to;
  // returns the previous one. Null switches process-wide logging off. Install
  // before the server's threads start and remove after they have ended: the
  // object must outlive every write.
  static DiagnosticLog* Install(DiagnosticLog* log);
  static DiagnosticLog* Installed();

 private:
  bool CheckEnabledLocked();
  void WriteLineLocked(std::string_view message);

  const Clock& clock_;
  const std::string directory_;
  const std::string base_name_;
  SwitchReader read_switch_;

  mutable Mutex mutex_;
  bool initialised_ = false;
  bool enabled_ = false;
  FileTime last_check_ = 0;
  uint32_t max_lines_ = kDefaultMaxLines;
  uint64_t line_counter_ = 0;
  std::string last_message_;
  int repeats_ = 0;
};

// printf-style message to the installed log (nothing when none is installed
// or it is off). At most kMaxMessageChars characters are kept.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "Err=%08X ('<text>') on <context>" for a failed call, where <text>
// is ComErrorText(hr).
void LogComError(const char* context, HRESULT hr);

// The system's text for `hr`; for a code it does not know, "IDispatch error
// #<hr - 0x80040200>" in 0x80040201..0x8004FFFF, else "Unknown error 0x<HR>".
std::string ComErrorText(HRESULT hr);

// "%04d%02d%02d %02d:%02d:%02d.%03d (%08x): %s\n" for `time` in local time.
std::string FormatLogLine(FileTime time, uint32_t thread_id, std::string_view message);

// The calling thread's kernel id, as printed in log lines.
uint32_t CurrentThreadId();

}  // namespace mv

#endif  // MV_SERVER_CORE_DIAGNOSTICS_DIAGNOSTIC_LOG_H_
