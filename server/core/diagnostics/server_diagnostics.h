#ifndef MV_SERVER_CORE_DIAGNOSTICS_SERVER_DIAGNOSTICS_H_
#define MV_SERVER_CORE_DIAGNOSTICS_SERVER_DIAGNOSTICS_H_

#include <string>

#include "platform/clock.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "server/core/diagnostics/exception_guard.h"

namespace mv {

// The per-user directory of the server's diagnostics: SuiteHome()/logs.
// Never beside the program and never a name taken from the command line, so
// an unprivileged server can always write there and nobody can point it at
// another file.
std::string DiagnosticsDirectory();

// The server's diagnostics for the life of the process: owns the diagnostic
// log (switched by what `switches` reads: the server passes the reader of
// "COMErrorLog"/"COMErrorLines" in the suite's key) and the
// exception reporter, installs both process-wide for LogLine, LogComError
// and GuardedCall, and installs the fatal-signal report. Create it first at
// start-up and destroy it last, after every server thread has ended: the
// destructor uninstalls the log and the reporter (the signal handlers keep
// writing to the same file). `clock`, and whatever `switches` reads, must
// outlive the object.
class ServerDiagnostics {
 public:
  ServerDiagnostics(DiagnosticLog::SwitchReader switches, const Clock& clock,
                    std::string directory = DiagnosticsDirectory());
  ServerDiagnostics(const ServerDiagnostics&) = delete;
  ServerDiagnostics& operator=(const ServerDiagnostics&) = delete;
  ~ServerDiagnostics();

  DiagnosticLog& log() { return log_; }
  ExceptionReporter& reporter() { return reporter_; }

 private:
  DiagnosticLog log_;
  ExceptionReporter reporter_;
  DiagnosticLog* previous_log_;
  ExceptionReporter* previous_reporter_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DIAGNOSTICS_SERVER_DIAGNOSTICS_H_
