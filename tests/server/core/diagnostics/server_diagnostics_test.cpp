#include "server/core/diagnostics/server_diagnostics.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

// Restores the process's handler of one signal when it goes out of scope.
class SavedSignal {
 public:
  explicit SavedSignal(int sig) : sig_(sig) { ::sigaction(sig, nullptr, &saved_); }
  ~SavedSignal() { ::sigaction(sig_, &saved_, nullptr); }

 private:
  int sig_;
  struct sigaction saved_ {};
};

TEST(ServerDiagnosticsTest, LogAndReportLiveInTheUsersLogsDirectory) {
  const ScopedSuiteHome suite_home("srvdiag");  // MARVELT_HOME on it
  ASSERT_TRUE(suite_home.ok());
  const std::filesystem::path home = suite_home.path();
  SavedSignal segv(SIGSEGV), bus(SIGBUS), fpe(SIGFPE), ill(SIGILL), abrt(SIGABRT);
  {
    // The log switched on, as "COMErrorLog" = 1 in the suite's key does.
    const auto switches = [](const std::string& name) -> std::optional<uint32_t> {
      if (name == "COMErrorLog") return 1u;
      return std::nullopt;
    };
    ManualClock clock;
    ServerDiagnostics diagnostics(switches, clock);
    EXPECT_EQ(DiagnosticsDirectory(), (home / "logs").string());
    LogLine("Valdock startup");
    EXPECT_EQ(GuardedCall("GetTripList(...)", []() -> HRESULT { throw std::logic_error("x"); }),
              RPC_E_SERVERFAULT);
    EXPECT_TRUE(std::filesystem::exists(home / "logs" / "Valdock_CErr1.txt"));
    EXPECT_TRUE(std::filesystem::exists(home / "logs" / "Valdock_Exception1.txt"));
  }
  // Uninstalled with the object: nothing refers to it any more.
  EXPECT_EQ(DiagnosticLog::Installed(), nullptr);
  EXPECT_EQ(ExceptionReporter::Installed(), nullptr);
  // Leaves no error behind for the next test; its content does not matter.
  (void)TakeThreadErrorInfo();
}

}  // namespace
}  // namespace mv
