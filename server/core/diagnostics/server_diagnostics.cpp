#include "server/core/diagnostics/server_diagnostics.h"

#include "platform/registry.h"

namespace mv {

std::string DiagnosticsDirectory() { return SuiteHome() + "/logs"; }

ServerDiagnostics::ServerDiagnostics(const SettingsRegistry& store, const Clock& clock,
                                     std::string directory)
    : log_(clock, directory, store.DiagnosticSwitches()),
      reporter_(clock, directory),
      previous_log_(DiagnosticLog::Install(&log_)),
      previous_reporter_(ExceptionReporter::Install(&reporter_)) {
  InstallFatalSignalHandlers(reporter_);
}

ServerDiagnostics::~ServerDiagnostics() {
  DiagnosticLog::Install(previous_log_);
  ExceptionReporter::Install(previous_reporter_);
}

}  // namespace mv
