/*
 * Turns escaped exceptions and fatal signals into reports in one size-capped file, by two separate
 * paths. A caught exception goes through ReportServerFault, which has the installed reporter build
 * and append the text and then leaves it in thread-local storage for TakeThreadErrorInfo. A fatal
 * signal goes to a handler that works only from buffers filled beforehand by
 * InstallFatalSignalHandlers, since it may neither allocate nor lock. Both paths print the same
 * two progress counters; these are process-wide, so they show the last step stored by whichever
 * thread wrote it.
 */
#include "server/core/diagnostics/exception_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/civil_date.h"
#include "platform/file_util.h"
#include "platform/mutex.h"
#include "platform/time_zone.h"
#include "platform/unique_fd.h"

namespace mv {
namespace {

constexpr char kBuildStamp[] = __DATE__ " " __TIME__;
constexpr char kSupportContact[] = "the Marvelt Virerovaraz support desk";

std::atomic<ExceptionReporter*> g_reporter{nullptr};
std::atomic<int32_t> g_add_channel_progress{0};
std::atomic<int32_t> g_channel_progress{0};
// Per thread, so that a caller fetches only the fault of its own call; a later fault on the same
// thread replaces one not yet taken.
thread_local std::optional<ErrorInfo> t_error_info;

// The one lock of the report file at `path` in this process, created on
// first use. Spellings of one path that differ only lexically ("logs/./a",
// "logs//a") share a lock. The locks are never destroyed, so a report made
// while the process ends still finds its lock.
std::mutex& ReportFileLock(const std::string& path) {
  static std::mutex registry_mutex;
  static auto* locks = new std::map<std::string, std::unique_ptr<std::mutex>>();
  std::error_code error;
  // Makes a relative path and its absolute spelling share one key; symbolic links are not
  // resolved. If the lookup fails, the path as given still serves as the key.
  std::filesystem::path key = std::filesystem::absolute(path, error);
  if (error) key = path;
  std::lock_guard<std::mutex> lock(registry_mutex);
  // Entries are never erased and each mutex sits behind a pointer, so the reference returned here
  // stays valid after registry_mutex is released.
  std::unique_ptr<std::mutex>& slot = (*locks)[key.lexically_normal().string()];
  if (slot == nullptr) slot = std::make_unique<std::mutex>();
  return *slot;
}

std::string Truncated(std::string_view text, size_t max_chars) {
  return std::string(text.substr(0, max_chars));
}

// ---- Fatal signals: everything below runs inside a signal handler and uses
// only async-signal-safe calls on storage prepared in advance.

struct FatalReportTarget {
  char current[1024];
  char previous[1024];
  char product[64];
  long long max_bytes;
};
// Written by InstallFatalSignalHandlers and only read by the handler. While g_fatal_ready is
// false, an arriving signal skips the report but still ends the process.
FatalReportTarget g_fatal;
std::atomic<bool> g_fatal_ready{false};
// Static storage, because a stack overflow leaves no room on the normal stack for the handler to
// run.
alignas(16) char g_alt_stack[64 * 1024];

// Appends text to a fixed buffer; never writes past its end.
struct SafeText {
  char buffer[1024];
  size_t length = 0;
  // Stops one byte short of the buffer and drops the rest; length alone marks the end, as no
  // terminator is written.
  void Add(const char* s) {
    while (*s && length + 1 < sizeof buffer) buffer[length++] = *s++;
  }
  // Collects digits lowest first, pads with zeros, then adds them in reverse: 7 with min_digits 3
  // gathers 7, 0, 0 and prints "007".
  void Decimal(long long v, int min_digits = 1) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic is defined even for the smallest long long, whose positive
    // value does not fit the signed type.
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : v;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0 || n < min_digits);
    if (negative) Add("-");
    while (n > 0) {
      const char c[2] = {digits[--n], 0};
      Add(c);
    }
  }
  // Prints exactly `digits` digits from the highest down, so 0x1A2 with digits 4 gives "01A2".
  void Hex(unsigned long long v, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
      const char c[2] = {kHex[(v >> (4 * i)) & 0xF], 0};
      Add(c);
    }
  }
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

// Rotates the file if needed, formats the report on the stack, writes it and ends the process. It
// does not take the report file's mutex: the interrupted thread may be holding it, and waiting
// would then hang.
void FatalSignalHandler(int sig, siginfo_t* info, void*) {
  if (g_fatal_ready.load()) {
    // UniqueFd only calls close(2): safe in a signal handler.
    UniqueFd fd(::open(g_fatal.current, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat st;
    // An open descriptor follows its file through a rename, so after rotation the current name
    // must be opened afresh to begin a new file.
    if (fd.valid() && ::fstat(fd.get(), &st) == 0 && st.st_size >= g_fatal.max_bytes) {
      fd.reset();
      ::rename(g_fatal.current, g_fatal.previous);
      fd.reset(::open(g_fatal.current, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (fd.valid()) {
      struct timespec now {};
      ::clock_gettime(CLOCK_REALTIME, &now);
      // The time is split by plain arithmetic in UTC because localtime_r is not async-signal-safe.
      // For example, 90061 seconds is day 1 with 3661 seconds left, printed as 01:01:01.
      const CivilDate date = CivilFromDays(now.tv_sec / 86400);
      const long long year = date.year;
      const int month = date.month;
      const int day = date.day;
      const long long secs = now.tv_sec % 86400;
      SafeText t;
      t.Add("Date: ");
      t.Decimal(year, 4); t.Add("."); t.Decimal(month, 2); t.Add("."); t.Decimal(day, 2);
      t.Add(" ");
      t.Decimal(secs / 3600, 2); t.Add(":"); t.Decimal(secs / 60 % 60, 2); t.Add(":");
      t.Decimal(secs % 60, 2); t.Add("."); t.Decimal(now.tv_nsec / 1000000, 3);
      t.Add(" UTC\n");
      t.Add(g_fatal.product);
      t.Add(" Exception ");
      t.Add(SignalName(sig));
      t.Add(" (signal ");
      t.Decimal(sig);
      t.Add(") @ address ");
      t.Hex(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16);
      t.Add(". Build '");
      t.Add(kBuildStamp);
      t.Add("'. The server ended.\nProgress: AddChannel step ");
      t.Decimal(g_add_channel_progress.load());
      t.Add(", channel step ");
      t.Decimal(g_channel_progress.load());
      t.Add("\n\n");
      // A write may take only part of the text, so go on from where it stopped; an error ends the
      // attempt and the process still ends by its signal.
      size_t done = 0;
      while (done < t.length) {
        const ssize_t n = ::write(fd.get(), t.buffer + done, t.length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
  }
  // End by the same signal, with its default action. The signal is blocked
  // while its handler runs, so unblock it for the raise to take effect.
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

void CopyInto(char* target, size_t size, const std::string& text) {
  std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

// The last initialiser calls CurrentPath(), which reads directory_ and file_base_, so file_lock_
// must stay declared after both.
ExceptionReporter::ExceptionReporter(const Clock& clock, std::string directory, std::string product,
                                     std::string source_interface, std::string file_base,
                                     size_t max_bytes)
    : clock_(clock),
      directory_(std::move(directory)),
      product_(std::move(product)),
      source_interface_(std::move(source_interface)),
      file_base_(std::move(file_base)),
      max_bytes_(max_bytes),
      file_lock_(ReportFileLock(CurrentPath())) {}

// Builds all the text before taking the file lock, so only rotation and appending are serialised.
// The date and progress lines go to the file alone; the returned text has neither.
std::string ExceptionReporter::Report(std::string_view context, std::string_view what) {
  const std::string current = CurrentPath();
  std::string text = product_ + " Exception '" + Truncated(what, kMaxContextChars) + "'. Build '" +
                     kBuildStamp + "'. Context '" + Truncated(context, kMaxContextChars) + "'.";
  text += "\r\nPlease send a description of the circumstances and the file '" + current + "' to " +
          kSupportContact + ".";
  const LocalTimeParts t = ToLocalTime(clock_.Now());
  char date[64];
  std::snprintf(date, sizeof date, "Date: %04d.%02d.%02d %02d:%02d:%02d.%03d\n", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.millisecond);
  char progress[96];
  std::snprintf(progress, sizeof progress, "\nProgress: AddChannel step %d, channel step %d\n\n",
                AddChannelProgress(), ChannelProgress());
  std::lock_guard<std::mutex> lock(file_lock_);
  if (!directory_.empty() && MakeDirectories(directory_, 0700, nullptr)) {
    // The cap is tested before appending: with 262144, a file of 262143 bytes still takes one more
    // report, while one of 262144 is moved aside first. A missing file counts as 0 and is not
    // renamed.
    if (FileSizeOf(current) >= static_cast<long long>(max_bytes_)) {
      std::rename(current.c_str(), PreviousPath().c_str());
    }
    // The text goes back to the caller either way; the file is a copy of it.
    (void)AppendToFile(current, std::string(date) + text + progress);
  }
  return text;
}

ExceptionReporter* ExceptionReporter::Install(ExceptionReporter* reporter) {
  return g_reporter.exchange(reporter);
}

ExceptionReporter* ExceptionReporter::Installed() { return g_reporter.load(); }

void InstallFatalSignalHandlers(const ExceptionReporter& reporter) {
  // Switched off while the buffers are rewritten, so that handlers from an earlier call do not
  // start on half-copied paths.
  g_fatal_ready.store(false);
  // Made now, while that is still safe; a failure shows as no report file.
  (void)MakeDirectories(reporter.CurrentPath().substr(0, reporter.CurrentPath().rfind('/')), 0700,
                        nullptr);
  CopyInto(g_fatal.current, sizeof g_fatal.current, reporter.CurrentPath());
  CopyInto(g_fatal.previous, sizeof g_fatal.previous, reporter.PreviousPath());
  CopyInto(g_fatal.product, sizeof g_fatal.product, reporter.product());
  g_fatal.max_bytes = static_cast<long long>(reporter.max_bytes());
  // Set only once every field is filled, because the handler reads them all without further
  // checks.
  g_fatal_ready.store(true);

  stack_t alt {};
  alt.ss_sp = g_alt_stack;
  alt.ss_size = sizeof g_alt_stack;
  ::sigaltstack(&alt, nullptr);
  struct sigaction action {};
  action.sa_sigaction = FatalSignalHandler;
  // SA_SIGINFO supplies the fault address and SA_ONSTACK selects the stack set above. SA_RESETHAND
  // restores the default action on entry, so the same fault inside the handler ends the process
  // instead of entering it again.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &action, nullptr);
}

std::optional<ErrorInfo> TakeThreadErrorInfo() {
  std::optional<ErrorInfo> info = std::move(t_error_info);
  // Moving from an optional leaves it engaged with moved-from strings, so it must be reset for the
  // next call to return nullopt.
  t_error_info.reset();
  return info;
}

HRESULT ReportServerFault(std::string_view context, std::string_view what) noexcept {
  try {
    ExceptionReporter* reporter = ExceptionReporter::Installed();
    if (reporter != nullptr) {
      t_error_info = ErrorInfo{reporter->Report(context, what), reporter->source_interface()};
    } else {
      // Without a reporter nothing is written to a file, but the caller still gets a description,
      // here uncut and without the build.
      t_error_info = ErrorInfo{"Exception '" + std::string(what) + "'. Context '" +
                                   std::string(context) + "'.",
                               "IDataShare"};
    }
  } catch (...) {
    // Out of memory while reporting: the caller still learns of the fault.
  }
  return RPC_E_SERVERFAULT;
}

// Each counter stands alone and publishes no other data, so relaxed ordering is enough.
void SetAddChannelProgress(int32_t step) { g_add_channel_progress.store(step, std::memory_order_relaxed); }
void SetChannelProgress(int32_t step) { g_channel_progress.store(step, std::memory_order_relaxed); }
int32_t AddChannelProgress() { return g_add_channel_progress.load(std::memory_order_relaxed); }
int32_t ChannelProgress() { return g_channel_progress.load(std::memory_order_relaxed); }

}  // namespace mv
