/*
 * Ties the log and the exception reporter to one directory and makes them the process-wide ones
 * while the object lives.
 */
#include "server/core/diagnostics/server_diagnostics.h"

#include <utility>

#include "platform/registry.h"

namespace mv {

std::string DiagnosticsDirectory() { return SuiteHome() + "/logs"; }

ServerDiagnostics::ServerDiagnostics(DiagnosticLog::SwitchReader switches, const Clock& clock,
                                     std::string directory)
    : log_(clock, directory, std::move(switches)),
      reporter_(clock, directory),
      previous_log_(DiagnosticLog::Install(&log_)),
      previous_reporter_(ExceptionReporter::Install(&reporter_)) {
  InstallFatalSignalHandlers(reporter_);
}

// Puts back whatever was installed before, so nested instances must be destroyed in reverse order
// of creation.
ServerDiagnostics::~ServerDiagnostics() {
  DiagnosticLog::Install(previous_log_);
  ExceptionReporter::Install(previous_reporter_);
}

}  // namespace mv
