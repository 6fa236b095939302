/*
 * Runs the logger's server calls against a DataShare object in the same process, first through the
 * free functions and then through the services that ConnectLoggerServer fills in. Both ways pass
 * through invoke_.
 */
#include "app/devices/logger/logger_server_calls.h"

#include <gtest/gtest.h>

#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

// The logger's server calls against a DataShare object in this process.
class LoggerServerCallsTest : public DataShareTest {
 protected:
  void SetUp() override {
    DataShareTest::SetUp();
    object_ = NewObject();
    source_ = MakeSource(*object_);
    invoke_ = [this](DispId dispid, ArgumentList& args) { return object_->Invoke(dispid, args); };
  }
  std::unique_ptr<CDataShare> object_;
  uint32_t source_ = 0;
  DataShareInvoker invoke_;
};

TEST_F(LoggerServerCallsTest, RetrievalCallsReachTheServer) {
  // 65 is slot 1 × 64 + channel 1, below 4096, so the mask clears it and the channel falls under
  // base.
  const auto id = static_cast<int32_t>(source_ + 4096 + 65);
  AddChannel(*object_, static_cast<ChannelID>(id), "Force");
  const auto base = static_cast<int32_t>(source_ + 4096);
  const int32_t mask = static_cast<int32_t>(0xFFFFF000u);
  EXPECT_EQ(S_OK, ForceArchivingAt(invoke_, base, mask, true));
  int64_t newest = -1;
  EXPECT_EQ(S_OK, MostRecentArchiveTimestampAt(invoke_, base, mask, &newest));
  EXPECT_EQ(0, newest);  // nothing archived yet
  std::vector<bool> active;
  EXPECT_EQ(S_OK, ChannelLogActivationAt(invoke_, {id, id + 1}, &active));
  EXPECT_EQ(2u, active.size());
  EXPECT_FALSE(active[1]);  // no such channel
  EXPECT_EQ(S_OK, ForceArchivingAt(invoke_, base, mask, false));

  LoggerServices services;
  ConnectLoggerServer(&services, invoke_);
  ASSERT_TRUE(services.channel_log_activation);
  // An empty request succeeds and also empties the list, which still held two entries from above.
  EXPECT_EQ(S_OK, services.channel_log_activation({}, &active));
  EXPECT_TRUE(active.empty());
  // Connecting without an invoker takes the calls away again.
  ConnectLoggerServer(&services, nullptr);
  EXPECT_FALSE(services.force_archiving);
}

}  // namespace
}  // namespace mv
