#include "server/core/diagnostics/exception_guard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExceptionGuardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ExceptionReporter::Install(nullptr);
    SetAddChannelProgress(0);
    SetChannelProgress(0);
    TakeThreadErrorInfo();
  }

  ManualClock clock_;
  ScopedTempDir temp_{"exguard"};
  const std::filesystem::path dir_ = std::filesystem::path(temp_.path()) / "logs";  // made by the reporter
};

TEST_F(ExceptionGuardTest, ThrownExceptionBecomesServerFaultWithAReport) {
  ExceptionReporter reporter(clock_, dir_.string());
  ExceptionReporter::Install(&reporter);
  SetAddChannelProgress(17);
  int context_calls = 0;
  auto context = [&] {
    ++context_calls;
    return std::string("AddValues(3,...)");
  };
  EXPECT_EQ(GuardedCall(context, [] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(context_calls, 0);  // formatted only after a fault
  EXPECT_FALSE(std::filesystem::exists(reporter.CurrentPath()));

  const HRESULT hr = GuardedCall(context, []() -> HRESULT { throw std::runtime_error("boom"); });
  EXPECT_EQ(hr, RPC_E_SERVERFAULT);
  EXPECT_EQ(context_calls, 1);
  const std::string report = ReadFile(reporter.CurrentPath());
  EXPECT_NE(report.find("Date: "), std::string::npos);
  EXPECT_NE(report.find("Valdock Exception 'boom'. Build '"), std::string::npos) << report;
  EXPECT_NE(report.find("Context 'AddValues(3,...)'."), std::string::npos) << report;
  EXPECT_NE(report.find("Progress: AddChannel step 17, channel step 0"), std::string::npos);

  const std::optional<ErrorInfo> info = TakeThreadErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->source, "IDataShare");
  EXPECT_EQ(info->description.rfind("Valdock Exception 'boom'", 0), 0u);
  EXPECT_FALSE(TakeThreadErrorInfo().has_value());

  // Any thrown type, and a plain text context.
  EXPECT_EQ(GuardedCall("UnregisterSink()", []() -> HRESULT { throw 42; }), RPC_E_SERVERFAULT);
  EXPECT_NE(ReadFile(reporter.CurrentPath()).find("'unknown exception'. Build"), std::string::npos);
}

TEST_F(ExceptionGuardTest, ReportFileIsCappedAndRotated) {
  ExceptionReporter reporter(clock_, dir_.string(), "Calcmux", "IVChannels", "Calcmux_Exception",
                             /*max_bytes=*/100);
  ExceptionReporter::Install(&reporter);
  const auto fail = [](const char* what) {
    return [what]() -> HRESULT { throw std::runtime_error(what); };
  };
  GuardedCall("first", fail("one"));
  GuardedCall("second", fail("two"));
  GuardedCall("third", fail("three"));
  const std::string previous = ReadFile(reporter.PreviousPath());
  const std::string current = ReadFile(reporter.CurrentPath());
  EXPECT_NE(previous.find("Calcmux Exception 'two'"), std::string::npos);
  EXPECT_EQ(previous.find("'one'"), std::string::npos);  // the oldest went with the rotation
  EXPECT_NE(current.find("Calcmux Exception 'three'"), std::string::npos);
  EXPECT_EQ(TakeThreadErrorInfo()->source, "IVChannels");
}

TEST(FatalSignalTest, FatalSignalWritesAReportAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ManualClock clock;
  const struct { int sig; const char* name; } rows[] = {{SIGSEGV, "SIGSEGV"}, {SIGFPE, "SIGFPE"},
                                                        {SIGABRT, "SIGABRT"}};
  // A re-executed death-test child runs this body again up to its own row,
  // so every row has a directory of its own, emptied before use. The
  // directories are named by the parent process, whose environment the
  // children inherit, so runs of several builds at once keep apart.
  const bool parent = std::getenv("MV_FATAL_TEST_DIR") == nullptr;
  std::optional<ScopedEnv> named_by_parent;
  if (parent) {
    named_by_parent.emplace("MV_FATAL_TEST_DIR",
                            ::testing::TempDir() + "exguard_fatal_" + std::to_string(::getpid()));
  }
  const std::string base = std::getenv("MV_FATAL_TEST_DIR");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path dir = base + "_" + row.name;
    std::filesystem::remove_all(dir);
    ExceptionReporter reporter(clock, dir.string());
    EXPECT_EXIT(
        {
          InstallFatalSignalHandlers(reporter);
          SetChannelProgress(5);
          ::raise(row.sig);
        },
        ::testing::KilledBySignal(row.sig), "");
    const std::string report = ReadFile(reporter.CurrentPath());
    EXPECT_NE(report.find(std::string("Valdock Exception ") + row.name), std::string::npos) << report;
    EXPECT_NE(report.find("channel step 5"), std::string::npos);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace mv
