// Manual logging as the main program does it: the document and its logging
// routines talking to a real valdock over the transport, in a suite home of
// their own.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/document/connector.h"
#include "app/document/data_share_client.h"
#include "app/document/manual_log_file.h"
#include "app/document/document_context.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "tests/app/document/fake_devices.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

using testing::FakeHost;
using testing::FakeLogger;

// Builds the chain from the bottom up: a suite home with valdock registered in it, a remote
// object, the client around it, the document with one logger, and last the logging routines that
// use all of them. Each stage takes pointers or references to the earlier ones.
class ManualLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    // The server has to be registered in this home before CreateObject can find it by its ProgID.
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &object_, &error)) << error;
    client_ = std::make_unique<DataShareClient>(object_);

    ResetDocumentContext();
    // The server hands out the source identifier, unlike in ContextFixture, where it is a fixed
    // value.
    Program().source_id = Call(kDispRegisterSource, {Variant("Tessavo|Tessa")});
    DocumentServices services;
    services.families.Plug(kDeviceKindLogger,
                           {.make = [] { return std::make_shared<FakeLogger>(); }});
    document_ = std::make_unique<clsSettings>(services);
    document_->SetHost(&host_);
    document_->SetServer(client_.get());
    document_->SetDocumentPath(home_ + "/cfg.tvs");
    document_->ManualLogAskForName = false;
    logger_ = std::make_shared<FakeLogger>("L1");
    document_->SetAsDevs(logger_->ConnectString(), logger_);
    logger_->PutCard(1, kCardTX4B);
    logging_ = std::make_unique<LoggingControl>(*document_, SystemClock::Instance());
    logging_->SetServer(client_.get());
    manual_ = std::make_unique<ManualLogging>(document_.get(), logging_.get(), client_.get());
  }

  // Takes things down in the reverse order of SetUp, because ManualLogging holds raw pointers to
  // the document, the logging control and the client.
  void TearDown() override {
    manual_.reset();
    logging_.reset();
    document_.reset();
    client_.reset();
    object_.reset();
    ResetDocumentContext();
  }

  // Passes every value as an input argument and returns the result as a number. An empty result
  // gives 0, so callers that expect no answer can ignore it.
  int32_t Call(DispIdNumber dispid, std::vector<Variant> values) {
    ArgumentList args;
    for (Variant& v : values) args.push_back({std::move(v), false});
    const InvokeResult r = object_->Invoke(dispid, args);
    EXPECT_EQ(S_OK, r.hr) << dispid;
    int32_t n = 0;
    if (r.value.vt() != VT_EMPTY) {
      EXPECT_EQ(S_OK, r.value.ToInt32(&n));
    }
    return n;
  }
  // A card channel the server knows, measuring every `interval_ms`.
  int32_t ServerChannel(int16_t number, double interval_ms) {
    const ChannelPtr channel = logger_->Slots(1)->channels(number);
    channel->PutScanInterval(interval_ms);
    Call(kDispAddChannel, {Variant(channel->id()), Variant("ch")});
    return channel->id();
  }

  // Declared first so that it is destroyed last, and before `home_`, whose initializer reads its
  // path.
  ScopedSuiteHome suite_home_{"ml"};
  const std::string home_ = suite_home_.path();
  std::shared_ptr<RemoteObject> object_;
  std::unique_ptr<DataShareClient> client_;
  FakeHost host_;
  std::unique_ptr<clsSettings> document_;
  std::shared_ptr<FakeLogger> logger_;
  std::unique_ptr<LoggingControl> logging_;
  std::unique_ptr<ManualLogging> manual_;
};

// A temporary group with a manual rule logs the measuring channel and goes
// again when the manual log stops.
TEST_F(ManualLog, TempGroup) {
  const int32_t measuring = ServerChannel(3, 1000);
  // The server knows this channel too, but its interval is 0, so it must not show up among the
  // logged channels.
  ServerChannel(1, 0);
  // Archiving is switched off first; otherwise the check after the start would pass without the
  // start having done anything.
  ASSERT_EQ(S_OK, client_->DisableArchiving(true));
  ASSERT_EQ(S_OK, manual_->StartManualLog("Run", false));
  // Starting forces archiving on again.
  EXPECT_EQ(Call(kDispIsArchivingDisabled, {}), 0);
  int16_t groups = -1;
  ASSERT_EQ(S_OK, client_->LogGroupCount(&groups));
  EXPECT_EQ(groups, 1);
  std::string name;
  // Groups are numbered from 1 here, so this is the only group there is.
  ASSERT_EQ(S_OK, logging_->LogGroupName(1, &name));
  EXPECT_EQ(name, "*TEMP*");
  std::vector<int32_t> logged;
  ASSERT_EQ(S_OK, client_->GetManualLogChannelIDs(-1, &logged));
  EXPECT_EQ(logged, std::vector<int32_t>{measuring});
  EXPECT_TRUE(document_->ManualLogActive());

  ASSERT_EQ(S_OK, manual_->StopManualLog());
  ASSERT_EQ(S_OK, client_->LogGroupCount(&groups));
  EXPECT_EQ(groups, 0);
  std::vector<ManualLogRange> ranges;
  // Stopping leaves one range in the log file. Its channel text must parse back to exactly the
  // channel that was logged, and its end must not lie before its start.
  ASSERT_TRUE(ReadManualLog(document_->LogFileName(1), &ranges));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].name, "Run");
  std::vector<int32_t> ids;
  ASSERT_TRUE(ParseChannelText(ranges[0].channels, &ids));
  EXPECT_EQ(ids, std::vector<int32_t>{measuring});
  EXPECT_LE(ranges[0].start, ranges[0].end);
}

}  // namespace
}  // namespace mv
