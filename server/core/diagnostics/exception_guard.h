#ifndef MV_SERVER_CORE_DIAGNOSTICS_EXCEPTION_GUARD_H_
#define MV_SERVER_CORE_DIAGNOSTICS_EXCEPTION_GUARD_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/clock.h"
#include "platform/hresult.h"
#include "platform/mutex.h"

namespace mv {

// Writes the exception report: what failed, where, the build and the
// progress codes, appended to <directory>/<file_base>1.txt. The report file
// is size-capped: before a report would be added to a file of max_bytes or
// more, that file replaces <file_base>2.txt and a new one begins. Every
// failure of the file is silent. Thread-safe: every reporter of one file in
// this process (the server's, and the virtual-channel server's made afresh
// for each fault) takes that file's one lock, taken last, so reports never
// interleave and the file is rotated once.
class ExceptionReporter {
 public:
  static constexpr size_t kDefaultMaxBytes = 256 * 1024;
  static constexpr size_t kMaxContextChars = 200;

  // `product` opens the report ("Valdock Exception ..."; the virtual-channel
  // server uses "Calcmux"), `source_interface` names the interface in the
  // caller's error information. `clock` must outlive the object.
  ExceptionReporter(const Clock& clock, std::string directory, std::string product = "Valdock",
                    std::string source_interface = "IDataShare",
                    std::string file_base = "Valdock_Exception",
                    size_t max_bytes = kDefaultMaxBytes);

  // Appends a report of `what` escaping the call described by `context`
  // and returns the report text (also given to the caller as error info).
  std::string Report(std::string_view context, std::string_view what);

  const std::string& product() const { return product_; }
  const std::string& source_interface() const { return source_interface_; }
  std::string CurrentPath() const { return directory_ + "/" + file_base_ + "1.txt"; }
  std::string PreviousPath() const { return directory_ + "/" + file_base_ + "2.txt"; }
  size_t max_bytes() const { return max_bytes_; }

  // Makes `reporter` the one GuardedCall reports to; returns the previous.
  // Install before serving and remove after the last call has returned.
  static ExceptionReporter* Install(ExceptionReporter* reporter);
  static ExceptionReporter* Installed();

 private:
  const Clock& clock_;
  const std::string directory_;
  const std::string product_;
  const std::string source_interface_;
  const std::string file_base_;
  const size_t max_bytes_;
  // The lock of CurrentPath(), shared by every reporter of that file; lives
  // as long as the process.
  std::mutex& file_lock_;
};

// Makes a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) append a
// short report - signal, address, build, progress codes - to the report file
// of `reporter` (rotated by the same cap) and then end the process by that
// signal: a server whose memory may be damaged must not go on serving. The
// handler uses only async-signal-safe calls; the file names are copied now,
// so `reporter` need not outlive this call. Also gives the calling thread an
// alternate signal stack so that a stack overflow can still be reported.
void InstallFatalSignalHandlers(const ExceptionReporter& reporter);

// The error information a failed guarded call leaves for its caller, as
// COM's SetErrorInfo would: the report text and the source interface.
struct ErrorInfo {
  std::string description;
  std::string source;
};
// Returns and clears the calling thread's error information.
[[nodiscard]] std::optional<ErrorInfo> TakeThreadErrorInfo();

// Reports `what` escaping `context` to the installed reporter (when there is
// one), leaves the error information for the calling thread and returns
// RPC_E_SERVERFAULT. Never throws.
[[nodiscard]] HRESULT ReportServerFault(std::string_view context, std::string_view what) noexcept;

// Runs `fn` (returning HRESULT) so that no C++ exception escapes a server
// method: an exception becomes an exception report and RPC_E_SERVERFAULT,
// and the server goes on serving. `context` is the method's name with its
// main arguments, or a callable returning that text, which is called only
// after a fault (so the hot paths format nothing).
template <typename Context, typename Fn>
[[nodiscard]] HRESULT GuardedCall(Context&& context, Fn&& fn) noexcept {
  auto text = [&]() -> std::string {
    if constexpr (std::is_invocable_r_v<std::string, Context>) {
      return std::forward<Context>(context)();
    } else {
      return std::string(std::string_view(context));
    }
  };
  try {
    return std::forward<Fn>(fn)();
  } catch (const std::exception& e) {
    try {
      return ReportServerFault(text(), e.what());
    } catch (...) {
      return ReportServerFault("(context unavailable)", e.what());
    }
  } catch (...) {
    try {
      return ReportServerFault(text(), "unknown exception");
    } catch (...) {
      return ReportServerFault("(context unavailable)", "unknown exception");
    }
  }
}

// The two progress codes: where the channel cores were when a fault struck.
// AddChannel sets the first before each of its steps (1..33), RemoveChannel
// and the channel-information getters the second. Lock-free, so the fatal
// signal handler can read them.
void SetAddChannelProgress(int32_t step);
void SetChannelProgress(int32_t step);
int32_t AddChannelProgress();
int32_t ChannelProgress();

}  // namespace mv

#endif  // MV_SERVER_CORE_DIAGNOSTICS_EXCEPTION_GUARD_H_
