// The user guide's first measurement on the shipped demo, as a script does
// it: a valdock-client drives tessavo through Tessavo.Connector (load the
// demo, start the manual log, stop it), and the manual log's values are read
// back from the server's archives through the extraction, as Measurement >
// Retrieve Manual Log > Archive extraction does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/document/archive_request_client.h"
#include "app/document/document_context.h"
#include "app/document/manual_log_file.h"
#include "controls/logging/extraction_file.h"
#include "controls/logging/vx_extractor.h"
#include "platform/file_util.h"
#include "platform/user_settings.h"
#include "tests/app/e2e/connector_calls.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/recording_sink.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// The operation codes of PerformFunction.
constexpr int kLoad = 1, kStartManualLog = 4, kStopManualLog = 6, kChannel = 7;

class FirstMeasurement : public ConnectorHomeTest {
 protected:
  FirstMeasurement() : ConnectorHomeTest("fm") {}
  void TearDown() override {
    if (client_) (void)client_->CloseAndWait();
    ResetDocumentContext();
  }

  // A copy of the shipped demo: its archive folder is made beside it.
  std::string CopyOfDemo() {
    std::string bytes, error;
    EXPECT_EQ(ReadResult::kOk, ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error))
        << error;
    const std::string copy = home_ + "/demo.tvs";
    EXPECT_TRUE(WriteFileAtomically(copy, bytes, &error)) << error;
    return copy;
  }

  // PerformFunction(code, parameter) on the connector "c": its result, or
  // the answer's text when the call failed.
  std::string Perform(int code, const std::string& parameter) {
    return PerformOnConnector(*client_, code, parameter);
  }

  std::unique_ptr<ClientProcess> client_;
  RecordingSink sink_;
};

// Steps 3 to 5 of the guide: Start Logging, Stop Logging, and the manual
// log's values written to a file.
TEST_F(FirstMeasurement, ManualLogOfTheDemoIsStartedStoppedAndExtracted) {
  const std::string demo = CopyOfDemo();
  client_ = std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH);
  ASSERT_EQ(R"({"ok": true})",
            client_->Command(R"({"create": "Tessavo.Connector", "as": "c"})").Write());
  ASSERT_EQ("0", Perform(kLoad, demo));
  // Code 7 finds the formula channel by its name; a channel shown under its
  // default name (the measuring system's) has no name of its own to find.
  const std::string sum_text = Perform(kChannel, "Sum");
  ASSERT_NE("-1", sum_text);
  EXPECT_EQ("-1", Perform(kChannel, "Channel_A2.1.1"));
  const int32_t sum = static_cast<int32_t>(std::stoll(sum_text));

  // The demo's values move before the log starts, and go on while it runs.
  ASSERT_TRUE(sink_.Open(home_));
  const auto moved = [sum](size_t at_least) {
    return [sum, at_least](const ReceivedValues& received) {
      const auto values = received.find(sum);
      return values != received.end() && values->second.size() >= at_least;
    };
  };
  ASSERT_TRUE(sink_.WaitFor(moved(3), kE2eDeadline));
  ASSERT_EQ("0", Perform(kStartManualLog, "First run"));
  ASSERT_TRUE(sink_.WaitFor(moved(20), kE2eDeadline));
  ASSERT_EQ("0", Perform(kStopManualLog, ""));

  // The manual log holds the period, its name and the manual group's
  // channels, as the retrieval dialog lists it.
  std::string text, error;
  ASSERT_EQ(ReadResult::kOk,
            ReadWholeFile(home_ + "/demo_Archive/manual.log", 1 << 20, &text, &error))
      << error;
  std::vector<ManualLogRange> ranges;
  ASSERT_TRUE(ParseManualLog(text, &ranges)) << text;
  ASSERT_EQ(1u, ranges.size()) << text;
  const ManualLogRange& range = ranges[0];
  EXPECT_EQ("First run", range.name);
  EXPECT_LT(range.start, range.end);
  std::vector<int32_t> channels;
  for (size_t at = 0; at < range.channels.size();) {
    const size_t end = std::min(range.channels.find(' ', at), range.channels.size());
    channels.push_back(static_cast<int32_t>(
        std::strtoul(range.channels.substr(at, end - at).c_str(), nullptr, 16)));
    at = end + 1;
  }
  EXPECT_EQ(5u, channels.size()) << range.channels;
  EXPECT_NE(channels.end(), std::find(channels.begin(), channels.end(), sum));

  // Archive extraction over the period: every channel of the manual log is
  // written; the server archives a value once it is 10 s old.
  std::unique_ptr<ArchiveRequestClient> reader = ArchiveRequestClient::Connect(&error);
  ASSERT_NE(nullptr, reader) << error;
  VXExtractor extractor;
  extractor.SetArchiveReader(reader.get());
  extractor.SetTimeRange(range.start, range.end);
  extractor.SetChannelList(channels);
  extractor.SetDataName(range.name);
  extractor.SetOutputFolder(home_);
  extractor.SetFileType(static_cast<int32_t>(ExtractionFormat::kCsv));
  ExtractionReport report;
  size_t lines = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (FAILED(extractor.Extract(&report, &error))) return false;
        if (ReadWholeFile(report.path, 16 << 20, &text, &error) != ReadResult::kOk) return false;
        lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        return lines >= 10;
      },
      std::chrono::seconds(60)))
      << error << "; " << lines << " lines";
  EXPECT_EQ(home_ + "/First run.csv", report.path);
  EXPECT_EQ(5u, report.written);
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_EQ(0u, text.rfind("Time,Channel_A2.1.1", 0)) << text.substr(0, 200);
}

}  // namespace
}  // namespace mv
