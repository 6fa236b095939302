#include "server/core/diagnostics/exception_guard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
    // Clears whatever a test left behind; its content does not matter here.
    (void)TakeThreadErrorInfo();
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
  EXPECT_NE(S_OK, GuardedCall("first", fail("one")));
  EXPECT_NE(S_OK, GuardedCall("second", fail("two")));
  EXPECT_NE(S_OK, GuardedCall("third", fail("three")));
  const std::string previous = ReadFile(reporter.PreviousPath());
  const std::string current = ReadFile(reporter.CurrentPath());
  EXPECT_NE(previous.find("Calcmux Exception 'two'"), std::string::npos);
  EXPECT_EQ(previous.find("'one'"), std::string::npos);  // the oldest went with the rotation
  EXPECT_NE(current.find("Calcmux Exception 'three'"), std::string::npos);
  EXPECT_EQ(TakeThreadErrorInfo()->source, "IVChannels");
}

// Splits a report file into its reports; fails the test on any text that is
// not a whole report. Every report here has one length, so a rotation comes
// after a fixed number of them.
std::vector<std::string> WholeReports(const std::string& file) {
  static const std::regex kReport(
      "Date: [0-9]{4}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\n"
      "(Valdock|Calcmux) Exception '(w[0-9]{2}-[0-9]{3})'\\. Build '[^'\n]*'\\. "
      "Context 'c[0-9]{2}-[0-9]{3}'\\.\r\nPlease send [^\n]*\\.\n"
      "Progress: AddChannel step 0, channel step 0\n\n");
  std::vector<std::string> ids;
  auto at = file.cbegin();
  std::smatch m;
  while (at != file.cend()) {
    if (!std::regex_search(at, file.cend(), m, kReport, std::regex_constants::match_continuous)) {
      ADD_FAILURE() << "broken report at offset " << (at - file.cbegin()) << ":\n"
                    << std::string(at, file.cend()).substr(0, 400);
      break;
    }
    ids.push_back(m[2]);
    at = m[0].second;
  }
  return ids;
}

TEST_F(ExceptionGuardTest, ReportersOfOneFileWriteWholeReportsAndRotateOnce) {
  // The server's reporter, shared by its threads, and the virtual-channel
  // server's, made afresh for each fault: both write the server's file.
  constexpr int kThreads = 8;
  constexpr int kReportsPerThread = 60;
  constexpr int kReports = kThreads * kReportsPerThread;
  ExceptionReporter server(clock_, dir_.string(), "Valdock", "IDataShare", "Valdock_Exception",
                           /*max_bytes=*/4000);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kReportsPerThread; ++i) {
        char what[16];
        char context[16];
        std::snprintf(what, sizeof what, "w%02d-%03d", t, i);
        std::snprintf(context, sizeof context, "c%02d-%03d", t, i);
        if (t % 2 == 0) {
          server.Report(context, what);
        } else {
          ExceptionReporter calcmux(clock_, dir_.string(), "Calcmux", "IVChannels",
                                    "Valdock_Exception", server.max_bytes());
          calcmux.Report(context, what);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::string current = ReadFile(server.CurrentPath());
  const std::string previous = ReadFile(server.PreviousPath());
  const std::vector<std::string> current_ids = WholeReports(current);
  const std::vector<std::string> previous_ids = WholeReports(previous);
  ASSERT_FALSE(current_ids.empty());
  // A file takes reports until it holds max_bytes or more, then rotates.
  const size_t length = current.size() / current_ids.size();
  const size_t per_file = (server.max_bytes() + length - 1) / length;
  ASSERT_GT(static_cast<size_t>(kReports), 2 * per_file);  // the test must rotate
  EXPECT_EQ(current.size(), current_ids.size() * length);
  EXPECT_EQ(previous_ids.size(), per_file);
  EXPECT_EQ(current_ids.size(), (kReports - 1) % per_file + 1);
  std::set<std::string> distinct(current_ids.begin(), current_ids.end());
  distinct.insert(previous_ids.begin(), previous_ids.end());
  EXPECT_EQ(distinct.size(), current_ids.size() + previous_ids.size());  // none written twice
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
