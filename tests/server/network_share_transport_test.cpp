// The link side of remote-object sharing against a listener of the test's
// own: reconnection timing on a ManualClock, keep-alives, and a peer that
// goes away.
#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "interfaces/class_ids.h"
#include "interfaces/network_share_methods.h"
#include "platform/rpc/rpc_tcp_server.h"
#include "server/network_share_transport.h"

namespace mv {
namespace {

using std::chrono::seconds;

// A NetworkShare stand-in that counts its calls and keeps the last length.
class CountingShare final : public DispatchObject {
 public:
  explicit CountingShare(std::atomic<int>* calls, std::atomic<int>* last_length)
      : calls_(calls), last_length_(last_length) {}
  InvokeResult Invoke(DispId, ArgumentList& args) override {
    ++*calls_;
    *last_length_ = args.empty() ? -1 : args[0].value.I4();
    return {};
  }

 private:
  std::atomic<int>* calls_;
  std::atomic<int>* last_length_;
};

class NetworkShareTransportTest : public ::testing::Test {
 protected:
  // A listener on 127.0.0.1 that admits while `admit_` is set and counts
  // the connections that asked.
  void StartListener() {
    RemoteObjectServerConfig config;
    config.bind_address = "127.0.0.1";
    config.admit = [this](const std::string&) {
      ++greetings_;
      return admit_.load();
    };
    RemoteServedClass share;
    share.prog_id = kNetworkShareProgId;
    share.factory = [this](const std::string&) {
      return std::make_shared<CountingShare>(&calls_, &last_length_);
    };
    config.classes.push_back(share);
    server_ = std::make_unique<RemoteObjectServer>(config);
    server_->Start();
    setup_.port = server_->WaitListening(seconds(10));
    ASSERT_NE(0, setup_.port);
  }

  // ReconnectDelay 1200 ms: quick retries after 100 ms.
  std::unique_ptr<NetworkShareTransport> MakeTransport() {
    setup_.pc = 2;
    setup_.host = "127.0.0.1";
    setup_.timeout_ms = 4000;
    setup_.delay_ms = 1200;
    return std::make_unique<NetworkShareTransport>(clock_, setup_);
  }

  ManualClock clock_;
  RemoteObjectLinkSetup setup_;
  std::atomic<bool> admit_{true};
  std::atomic<int> greetings_{0};
  std::atomic<int> calls_{0};
  std::atomic<int> last_length_{-1};
  std::unique_ptr<RemoteObjectServer> server_;
};

TEST_F(NetworkShareTransportTest, RefusedPeerIsTriedQuicklyThreeTimesThenSlowlyAndAtOnceOnReset) {
  admit_ = false;
  ASSERT_NO_FATAL_FAILURE(StartListener());
  auto transport = MakeTransport();
  transport->Connect();
  EXPECT_FALSE(transport->Connected());
  // (milliseconds to move on, connection attempts made so far)
  const std::pair<int, int> steps[] = {{0, 1},   {99, 1}, {1, 2},   {100, 3}, {100, 4},
                                       {1199, 4}, {1, 5}};
  for (const auto& [ms, attempts] : steps) {
    clock_.AdvanceMillis(ms);
    transport->Pump();
    EXPECT_EQ(attempts, greetings_.load()) << "after " << ms << " ms more";
  }
  transport->ResetReconnect();
  transport->Pump();
  EXPECT_EQ(6, greetings_.load());
  EXPECT_FALSE(transport->Connected());
}

TEST_F(NetworkShareTransportTest, KeepAliveAfterHalfTheTimeoutAndAPeerThatGoesIsNoticed) {
  ASSERT_NO_FATAL_FAILURE(StartListener());
  auto transport = MakeTransport();
  transport->Connect();
  ASSERT_TRUE(transport->Connected());
  EXPECT_TRUE(transport->TakeJustConnected());
  EXPECT_FALSE(transport->TakeJustConnected());

  const uint8_t odd[] = {4, 0, 0};
  ASSERT_TRUE(transport->Send(odd));
  EXPECT_EQ(1, calls_.load());
  EXPECT_EQ(3, last_length_.load());
  clock_.AdvanceMillis(1999);
  transport->Pump();
  EXPECT_EQ(1, calls_.load());
  clock_.AdvanceMillis(1);
  transport->Pump();
  EXPECT_EQ(2, calls_.load());  // Message(0, "")
  EXPECT_EQ(0, last_length_.load());

  server_->Stop();
  transport->Pump();
  EXPECT_FALSE(transport->Connected());
  EXPECT_FALSE(transport->Send(odd));
}

}  // namespace
}  // namespace mv
