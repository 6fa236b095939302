/*
 * Runs the diagnostic log against real files in a temporary directory and reads them back,
 * comparing messages with the time and thread prefix cut off. Time comes from a manual clock and
 * switches from a map, so a test can change either between two writes. The log looks at its
 * switches when written to, not when built, which is why tests may set them after SetUp. The last
 * two tests need no log and check the text formatting alone.
 */
#include "server/core/diagnostics/diagnostic_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// A file that can't be opened gives an empty list, not an error.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The message part of a log line: what follows "(<thread>): ".
std::string MessageOf(const std::string& line) {
  // The first match is taken, so a message that itself contains "): " stays whole. A line without
  // the prefix comes back unchanged and then fails the comparison in the test.
  const size_t pos = line.find("): ");
  return pos == std::string::npos ? line : line.substr(pos + 3);
}

// log_ is declared last and so destroyed first, while the clock and the map its lookup reads still
// exist.
class DiagnosticLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = std::make_unique<DiagnosticLog>(clock_, dir_.string(), [this](const std::string& name) {
      // Read from the map at each call, so later changes are seen. A missing name gives nullopt,
      // which is distinct from a switch set to 0.
      const auto it = switches_.find(name);
      return it == switches_.end() ? std::nullopt : std::optional<uint32_t>(it->second);
    });
  }

  std::vector<std::string> Messages(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& line : ReadLines(path)) out.push_back(MessageOf(line));
    return out;
  }

  ManualClock clock_;
  std::map<std::string, uint32_t> switches_{{"COMErrorLog", 1}};
  ScopedTempDir temp_{"diaglog"};
  const std::filesystem::path dir_ = std::filesystem::path(temp_.path()) / "logs";  // made by the log
  std::unique_ptr<DiagnosticLog> log_;
};

TEST_F(DiagnosticLogTest, IdenticalMessagesCollapseIntoOneRepeatLine) {
  // The repeat count includes the line already printed: ten equal writes leave the message once
  // and then "repeated 10 times", ahead of the next different message.
  for (int i = 0; i < 10; ++i) log_->Write("Fire_NewMeasValues failed");
  log_->Write("another");
  EXPECT_EQ(Messages(log_->CurrentPath()),
            (std::vector<std::string>{"Error Log Start", "Fire_NewMeasValues failed",
                                      "last msg repeated 10 times", "another"}));
  const std::vector<std::string> lines = ReadLines(log_->CurrentPath());
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{8} \d\d:\d\d:\d\d\.\d{3} \([0-9a-f]{8}\): Error Log Start)")))
      << lines[0];
}

TEST_F(DiagnosticLogTest, CurrentFileMovesToThePreviousAfterTheMaximumLineCount) {
  switches_["COMErrorLines"] = 3;
  for (const char* m : {"one", "two", "three"}) log_->Write(m);
  // Three messages and the start line make four lines without a move at a maximum of 3. The next
  // write moves the file, and the new one begins without a start line.
  EXPECT_EQ(ReadLines(log_->CurrentPath()).size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(log_->PreviousPath()));
  log_->Write("four");
  EXPECT_EQ(Messages(log_->PreviousPath()),
            (std::vector<std::string>{"Error Log Start", "one", "two", "three"}));
  EXPECT_EQ(Messages(log_->CurrentPath()), (std::vector<std::string>{"four"}));
}

TEST_F(DiagnosticLogTest, SwitchedOnLaterStartsWithinThirtySeconds) {
  switches_["COMErrorLog"] = 0;
  // This first write makes the first look at the switch and starts the 30 s wait. Its text is
  // dropped, not kept for later.
  log_->Write("lost while off");
  switches_["COMErrorLog"] = 1;
  clock_.AdvanceMillis(29'999);
  log_->Write("still off: looked less than 30 s ago");
  EXPECT_FALSE(log_->enabled());
  // Completes 30,000 ms since the first look, so the next write looks again and finds the switch
  // on.
  clock_.AdvanceMillis(1);
  log_->Write("now on");
  EXPECT_TRUE(log_->enabled());
  EXPECT_EQ(Messages(log_->CurrentPath()), (std::vector<std::string>{"Error Log Start", "now on"}));
  // Once on it stays on.
  switches_["COMErrorLog"] = 0;
  clock_.AdvanceMillis(60'000);
  log_->Write("still on");
  EXPECT_EQ(Messages(log_->CurrentPath()).back(), "still on");
}

TEST_F(DiagnosticLogTest, LogLineAndLogComErrorWriteToTheInstalledLog) {
  // The log that was installed before is put back below, so no pointer to log_ stays behind once
  // the fixture is destroyed.
  DiagnosticLog* previous = DiagnosticLog::Install(log_.get());
  LogLine("Sent config %d to %d", 2, 5);
  LogComError("RegisterSinkChannels ChannelIDs-array contents", E_INVALIDARG);
  LogLine("%s", std::string(800, 'x').c_str());
  DiagnosticLog::Install(previous);
  LogLine("not written: no log installed");
  const std::vector<std::string> messages = Messages(log_->CurrentPath());
  // The start line and the three messages; the line logged after the restore must not be among
  // them.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "Sent config 2 to 5");
  EXPECT_EQ(messages[2],
            "Err=80070057 ('The parameter is incorrect.') on RegisterSinkChannels ChannelIDs-array contents");
  EXPECT_EQ(messages[3].size(), DiagnosticLog::kMaxMessageChars);
}

TEST(DiagnosticTextTest, ComErrorTextForKnownDispatchAndUnknownCodes) {
  // Dispatch numbers count from 0x80040200: 0x0205 - 0x0200 = 5 and 0xFFFF - 0x0200 = 65023.
  // 0x80050000 lies just past that range and falls back to the unknown text.
  const struct { uint32_t hr; const char* text; } rows[] = {
      {0x80070057u, "The parameter is incorrect."},
      {0x80040205u, "IDispatch error #5"},
      {0x8004FFFFu, "IDispatch error #65023"},
      {0x80001234u, "Unknown error 0x80001234"},
      {0x80050000u, "Unknown error 0x80050000"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ComErrorText(static_cast<HRESULT>(row.hr)), row.text) << std::hex << row.hr;
  }
}

TEST(DiagnosticTextTest, LineFormatUsesLocalTimeMillisecondsAndThreadId) {
  // Lines carry local time, so the zone is pinned to make the expected text the same on every
  // machine.
  const ScopedEnv utc("TZ", "UTC");
  // 2023-11-14 22:13:20.123 UTC
  const FileTime t = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond + 123 * kTicksPerMillisecond;
  // The thread id is padded to eight hex digits, and the line feed is part of the result.
  EXPECT_EQ(FormatLogLine(t, 0xabcd, "hello"), "20231114 22:13:20.123 (0000abcd): hello\n");
}

}  // namespace
}  // namespace mv
