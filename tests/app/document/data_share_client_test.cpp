/*
 * Runs the document, the log rules and the extractor against real CDataShare objects held in the
 * test process, so results can be checked on the server's side. The client is built around a
 * lambda that passes each call to the object's Invoke, and the document or extractor then works
 * through that client. Channels have to be added on the server before a description, a cleaning or
 * an extraction can refer to them. The last test adds a second object and an event sink, because
 * archived values come back to the reader as events.
 */
#include "app/document/data_share_client.h"

#include <gtest/gtest.h>

#include "app/document/archive_request_client.h"
#include "app/document/settings.h"
#include "common/time_format.h"
#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"
#include "platform/file_util.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

// The document and the log rules talking to a real DataShare object in
// this process.
class DataShareClientTest : public DataShareTest {
 protected:
  void SetUp() override {
    DataShareTest::SetUp();
    object = NewObject();
    source = MakeSource(*object);
    // The lambda reads `object` through `this` at each call, so the object must stay in place for
    // as long as the client is used.
    client = std::make_unique<DataShareClient>(
        [this](DispId dispid, ArgumentList& args) { return object->Invoke(dispid, args); });
  }
  int32_t Count(DispIdNumber dispid) {
    // Starting at -1 keeps a failed conversion from passing for a real count of 0 or 1.
    int32_t n = -1;
    EXPECT_EQ(S_OK, Call(*object, dispid).value.ToInt32(&n));
    return n;
  }
  int32_t LogGroupCount() { return Count(kDispLogGroupCount); }
  int32_t LogRuleCount() { return Count(kDispLogRuleCount); }

  // Declared before `client`, so it is destroyed after it and the client's lambda does not outlive
  // the object it calls.
  std::unique_ptr<CDataShare> object;
  std::unique_ptr<DataShareClient> client;
  uint32_t source = 0;
};

TEST_F(DataShareClientTest, LogRulesReachTheServerAndCleanupRemovesThem) {
  clsSettings document;
  document.SetServer(client.get());
  auto& rules = static_cast<VXLogRules&>(*document.LogRules());
  LogRuleDefinition manual;
  manual.name = "Manual";
  manual.type = dsrtManual;
  LogGroupDefinition group;
  group.name = "Group";
  group.channels = {12345};
  // The 0 refers to the only rule in the list handed to SetRules below.
  group.rules = {0};
  ASSERT_EQ(S_OK, rules.SetRules({manual}, {group}));
  EXPECT_EQ(LogRuleCount(), 1);
  EXPECT_EQ(LogGroupCount(), 1);

  ASSERT_TRUE(document.Cleanup());
  EXPECT_EQ(LogRuleCount(), 0);
  EXPECT_EQ(LogGroupCount(), 0);
}

TEST_F(DataShareClientTest, ChannelDescriptionReachesTheServer) {
  const int32_t id = static_cast<int32_t>(source) + 7;
  AddChannel(*object, static_cast<ChannelID>(id), "Strain");
  ASSERT_EQ(S_OK, client->SetChannelDescription(id, "left bridge"));
  // The identifier goes in by value and the six other places are filled by the server; the
  // description comes back in the one at index 2.
  ArgumentList info{In(Variant(id)), Ref(Variant()), Ref(Variant()), Ref(Variant()),
                    Ref(Variant()), Ref(Variant()), Ref(Variant())};
  ASSERT_EQ(S_OK, Call(*object, kDispGetChannelInformation, &info).hr);
  EXPECT_EQ(Variant("left bridge"), info[2].value);
  // An unknown channel changes nothing and succeeds.
  EXPECT_EQ(S_OK, client->SetChannelDescription(id + 1, "x"));
}

TEST_F(DataShareClientTest, ExtractorCleansArchivesThroughTheDocumentsServer) {
  const int32_t id = static_cast<int32_t>(source) + 3;
  AddChannel(*object, static_cast<ChannelID>(id), "Strain");
  clsSettings document;
  auto& extractor = static_cast<VXExtractor&>(*document.Extractor());
  EXPECT_FALSE(extractor.HasArchiveCleaner());
  document.SetServer(client.get());
  ASSERT_TRUE(extractor.HasArchiveCleaner());
  // Only `id` was added to the server, so the pair yields one cleaned and one unknown channel in
  // the report.
  extractor.SetChannelList({id, id + 1});
  extractor.SetTimeRange(0, 10'000'000);
  // The server takes the call's shape (count, identifier array, range) and
  // names the channels it knows.
  CleanReport report;
  EXPECT_EQ(S_OK, extractor.CleanArchives(&report));
  EXPECT_EQ(std::vector<int32_t>{id}, report.cleaned);
  EXPECT_EQ(std::vector<int32_t>{id + 1}, report.unknown);
  document.SetServer(nullptr);
  EXPECT_FALSE(extractor.HasArchiveCleaner());
}

// Hands the events of a DataShare object to the extraction's reader.
class ArchiveAnswers final : public EventSink {
 public:
  explicit ArchiveAnswers(ArchiveRequestClient* reader) : reader_(reader) {}
  HRESULT Invoke(DispId dispid, const ArgumentList& args) override {
    return reader_->OnEvent(dispid, args);
  }

 private:
  // Not owned: the reader has to outlive the sink, which the object it is advised on keeps hold
  // of.
  ArchiveRequestClient* reader_;
};

TEST_F(DataShareClientTest, ExtractorWritesArchivedValuesReadThroughTheServer) {
  const int32_t id = static_cast<int32_t>(source) + 5;
  AddChannel(*object, static_cast<ChannelID>(id), "Strain");
  const int64_t t0 = 134'000'000'000'000'000;
  const int64_t second = 10'000'000;
  // The leading 3 is the number of values and matches the length of the three arrays. The times
  // are one second apart, with the middle one exactly at t0.
  ArgumentList inject{In(Variant(int32_t{3})), In(Variant(id)), Ref(Doubles({1.5, 2.5, 3.5})),
                      Ref(Times({t0 - second, t0, t0 + second})), Ref(Qualities({192, 192, 192}))};
  ASSERT_EQ(S_OK, Call(*object, kDispInjectValues, &inject).hr);
  // A call with a count of 0 and empty arrays follows for the same channel, and it must answer
  // true before the values are read.
  ArgumentList finish{In(Variant(int32_t{0})), In(Variant(id)), Ref(Doubles({})), Ref(Times({})),
                      Ref(Qualities({}))};
  ASSERT_EQ(Variant(true), Call(*object, kDispInjectValues, &finish).value);

  // A separate object does the reading, so the test also shows that values injected through one
  // object can be read through another.
  std::unique_ptr<CDataShare> reading = NewObject();
  ArchiveRequestClient reader(
      [&](DispId dispid, ArgumentList& args) { return reading->Invoke(dispid, args); });
  uint32_t cookie = 0;
  // The sink is connected before the reader registers and asks for anything, because answers reach
  // the reader only through OnEvent.
  ASSERT_EQ(S_OK, reading->Advise(std::make_shared<ArchiveAnswers>(&reader), &cookie));
  ASSERT_EQ(S_OK, reader.Register());

  ScopedTempDir folder("extract");
  VXExtractor extractor;
  extractor.SetArchiveReader(&reader);
  extractor.SetChannelList({id});
  // The range starts at t0, so 1.5 at t0 - 1 s falls outside it. The end lies past the last value,
  // which leaves the two rows 2.5 and 3.5.
  extractor.SetTimeRange(t0, t0 + 5 * second);
  extractor.SetOutputFolder(folder.path());
  extractor.SetDataName("run");
  std::string error;
  ExtractionReport report;
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  std::string text;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(folder.path() + "/run.txt", 1 << 20, &text, &error));
  const LocaleInfo locale;
  const std::string expected =
      "Time\tStrain\n" + FileTimeToText(static_cast<FileTime>(t0), locale) + "\t2.5\n" +
      FileTimeToText(static_cast<FileTime>(t0 + second), locale) + "\t3.5\n";
  EXPECT_EQ(expected, text);

  // A channel the server does not know is left out and named; the file
  // holds the others.
  extractor.SetChannelList({id + 1, id});
  ASSERT_EQ(S_OK, extractor.Extract(&report, &error)) << error;
  // The unknown channel stands first in the list, so this also shows that skipping it does not
  // stop the ones after it.
  EXPECT_EQ(std::vector<int32_t>{id + 1}, report.skipped);
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(folder.path() + "/run.txt", 1 << 20, &text, &error));
  // The text equals that of the first run, so the second extraction replaced run.txt instead of
  // adding to it.
  EXPECT_EQ(expected, text);
}

}  // namespace
}  // namespace mv
