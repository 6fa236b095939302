/*
 * Writes timestamped diagnostic lines to a file that is switched on through a settings callback.
 * LogLine and LogComError format a message and hand it to the installed log, or do nothing when
 * none is installed. Write then checks the switch, folds repeated messages and appends the rest,
 * moving a full file aside first. One mutex guards the switch state, line counter and repeat
 * memory, so the methods ending in Locked need it held.
 */
#include "server/core/diagnostics/diagnostic_log.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/file_util.h"
#include "platform/mutex.h"
#include "platform/time_zone.h"

namespace mv {
namespace {

std::atomic<DiagnosticLog*> g_installed{nullptr};

}  // namespace

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// The prefix is local time and the thread in hex, such as "20240305 14:07:09.042 (00001a2b): ".
std::string FormatLogLine(FileTime time, uint32_t thread_id, std::string_view message) {
  const LocalTimeParts t = ToLocalTime(time);
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%04d%02d%02d %02d:%02d:%02d.%03d (%08x): ", t.year,
                t.month, t.day, t.hour, t.minute, t.second, t.millisecond, thread_id);
  std::string line(prefix);
  line.append(message);
  line.push_back('\n');
  return line;
}

DiagnosticLog::DiagnosticLog(const Clock& clock, std::string directory, SwitchReader read_switch,
                             std::string base_name)
    : clock_(clock),
      directory_(std::move(directory)),
      base_name_(std::move(base_name)),
      read_switch_(std::move(read_switch)) {}

bool DiagnosticLog::enabled() const {
  MutexLock lock(mutex_);
  return enabled_;
}

// Once on, the log stays on and the switch is not read again. While off, it is read at most once
// per kRecheckInterval, so switching on takes effect with the first message after that.
bool DiagnosticLog::CheckEnabledLocked() {
  if (initialised_ && enabled_) return true;
  const FileTime now = clock_.Now();
  if (initialised_ && now - last_check_ < kRecheckInterval) return false;
  const std::optional<uint32_t> on = read_switch_ ? read_switch_("COMErrorLog") : std::nullopt;
  initialised_ = true;
  if (!on.value_or(0)) {
    last_check_ = now;
    return false;
  }
  enabled_ = true;
  last_message_.clear();
  repeats_ = 0;
  // read_switch_ can be called unchecked here: an empty one has already counted as off.
  if (const std::optional<uint32_t> lines = read_switch_("COMErrorLines")) max_lines_ = *lines;
  // A folder that cannot be made shows as lines that cannot be written.
  if (!directory_.empty()) (void)MakeDirectories(directory_, 0700, nullptr);
  // Above the maximum, so that the first line of this run starts a new file.
  line_counter_ = uint64_t{max_lines_} + 1;
  WriteLineLocked("Error Log Start");
  return true;
}

void DiagnosticLog::WriteLineLocked(std::string_view message) {
  // The line that starts a file is not counted: with max_lines_ 3 a file gets that line plus three
  // more, and the next one rotates.
  if (++line_counter_ > max_lines_) {
    std::remove(PreviousPath().c_str());
    std::rename(CurrentPath().c_str(), PreviousPath().c_str());
    line_counter_ = 0;
  }
  const std::string line = FormatLogLine(clock_.Now(), CurrentThreadId(), message);
  (void)AppendToFile(CurrentPath(), line);  // a diagnostic log has nobody to tell
}

void DiagnosticLog::Write(std::string_view message) {
  if (message.size() > kMaxMessageChars) message = message.substr(0, kMaxMessageChars);
  MutexLock lock(mutex_);
  if (!CheckEnabledLocked()) return;
  // A, A, A, B gives A, "last msg repeated 3 times", B: the count includes the first and appears
  // only once a different message arrives.
  if (message == last_message_) {
    ++repeats_;
    return;
  }
  if (repeats_ > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "last msg repeated %d times", repeats_ + 1);
    repeats_ = 0;
    WriteLineLocked(text);
  }
  last_message_.assign(message);
  WriteLineLocked(message);
}

// Only the pointer is kept, so a log must outlive every LogLine call that may have loaded it.
DiagnosticLog* DiagnosticLog::Install(DiagnosticLog* log) { return g_installed.exchange(log); }

DiagnosticLog* DiagnosticLog::Installed() { return g_installed.load(); }

void LogLine(const char* format, ...) {
  DiagnosticLog* log = DiagnosticLog::Installed();
  if (log == nullptr) return;
  char buffer[DiagnosticLog::kMaxMessageChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  log->Write(buffer);
}

std::string ComErrorText(HRESULT hr) {
  std::string text = HResultText(hr);
  if (text.rfind("Unknown error ", 0) != 0) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  const uint32_t code = static_cast<uint32_t>(hr);
  char buffer[64];
  // For example, 0x80040205 gives "IDispatch error #5".
  if (code > 0x80040200u && code <= 0x8004FFFFu) {
    std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>(code - 0x80040200u));
  } else {
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%X", code);
  }
  return buffer;
}

void LogComError(const char* context, HRESULT hr) {
  DiagnosticLog* log = DiagnosticLog::Installed();
  if (log == nullptr) return;
  LogLine("Err=%08X ('%s') on %s", static_cast<uint32_t>(hr), ComErrorText(hr).c_str(),
          context != nullptr ? context : "");
}

}  // namespace mv
