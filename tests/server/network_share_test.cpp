// The NetworkShare listener of remote-object sharing, in process: who is
// served, what can be created and called, and that an accepted message is
// dispatched like one received over TCP. PC 1 (this server) listens on
// 127.0.0.1; PC 2 is 127.0.0.2; 127.0.0.3 is nobody's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "interfaces/class_ids.h"
#include "interfaces/network_share_methods.h"
#include "platform/rpc/rpc_tcp_client.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_messages.h"
#include "server/core/peers/peer_network.h"
#include "server/core/delivery/sink.h"
#include "server/network_share.h"
#include "tests/server/core/recording_archive.h"
#include "tests/server/core/test_settings_store.h"
#include "tests/testing/free_port.h"

namespace mv {
namespace {

using std::chrono::seconds;

// Records the channels announced to a sink.
class ChangeRecorder : public SinkEvents {
 public:
  // Runs on another thread than the test, which may be blocked in WaitFor, hence the lock and the
  // notification.
  HRESULT ChannelChanged(ChannelID id) override {
    std::lock_guard lock(mutex_);
    changed_.push_back(id);
    cv_.notify_all();
    return S_OK;
  }
  // Announcements are kept, so one that arrived before the call is found at once. Returns false
  // when ten seconds pass without `id`.
  bool WaitFor(ChannelID id) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, seconds(10), [&] {
      return std::find(changed_.begin(), changed_.end(), id) != changed_.end();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<ChannelID> changed_;
};

// Message(length, bytes) as a peer's link sends it.
ArgumentList MessageArgs(int32_t length, std::string bytes) {
  // The length is given apart from the bytes, so a test can let them disagree, as in
  // MessageArgs(5, "abcd").
  ArgumentList args(2);
  args[0].value = Variant(length);
  args[1].value = Variant(Bstr(std::move(bytes)));
  return args;
}

std::string Bytes(const Payload& p) { return std::string(p.begin(), p.end()); }

class NetworkShareListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerSettings s;
    s.computer_id = 1;
    s.share_protocol = 2;
    s.remote_server_names[1] = "127.0.0.1";
    s.remote_server_names[2] = "127.0.0.2";
    options_.bind_address = "127.0.0.1";
    // The listener takes its port from the settings, so the port is
    // reserved here and bound later; when a program outside the tests took
    // it meanwhile, the setup is tried again on another one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // The first round uses the port reserved with the fixture; only the second asks for another.
      if (attempt > 0) {
        ASSERT_TRUE(port_.Renew());
      }
      ASSERT_NE(0, port_.port());
      options_.network_share_port = port_.port();
      // Each object uses the ones before it: the module takes a pointer to the network, the sink a
      // reference to the module, the listener a reference to the network. The network gets the
      // module only in Start, once both exist.
      network_ = std::make_unique<PeerNetwork>(clock_, &store_.store, s, options_);
      module_ =
          std::make_unique<CExeModule>(clock_, store_.store, &archive_, nullptr, network_.get());
      module_->SetSettings(s);
      sink_ = std::make_unique<CSink>(*module_);
      sink_->Advise(changes_);
      // The sink asks for channel changes before the network and the listener start, so no
      // announcement can slip past the recorder.
      ASSERT_EQ(S_OK, sink_->RegisterSinkType(dsskChannelChanges, 1));
      network_->Start(*module_);
      listener_ = MakeNetworkShareListener(*network_, options_);
      listener_->Start();
      // Only the reserved port counts as success. On any other result the round is taken down
      // completely and the next one builds all objects anew.
      if (listener_->WaitListening(seconds(10)) == options_.network_share_port) return;
      TearDown();
    }
    FAIL() << "no free port could be bound";
  }
  void TearDown() override {
    // After two failed rounds SetUp has already torn everything down, and gtest still calls this,
    // so the empty listener_ ends it here.
    if (listener_ == nullptr) return;
    // The listener stops first so that no new message reaches the network, and the network stops
    // while the module it was started with still exists.
    listener_->Stop();
    network_->Stop();
    // Teardown: nothing is left to undo if unregistering fails.
    (void)sink_->UnregisterSink();
    // Objects go in the reverse order of their creation, since each one refers to an earlier one.
    listener_.reset();
    sink_.reset();
    module_.reset();
    network_.reset();
  }

  // `address` is the local address the client connects from, and that is what the listener judges
  // it by. The error text is dropped because the tests check the HRESULT.
  HRESULT ConnectFrom(const char* address, RemoteObjectClient* client) {
    std::string error;
    return client->Connect("127.0.0.1", options_.network_share_port, address, &error);
  }

  ReservedPort port_;
  ManualClock clock_;
  testing_support::TestSettingsStore store_;
  testing_support::RecordingArchive archive_;
  PeerNetworkOptions options_;
  std::unique_ptr<PeerNetwork> network_;
  std::unique_ptr<CExeModule> module_;
  std::shared_ptr<ChangeRecorder> changes_ = std::make_shared<ChangeRecorder>();
  std::unique_ptr<CSink> sink_;
  std::unique_ptr<RemoteObjectServer> listener_;
};

TEST_F(NetworkShareListenerTest, OnlyTheAddressOfAnotherConfiguredPcIsServed) {
  struct Row {
    const char* from;
    HRESULT expected;
  } rows[] = {{"127.0.0.3", RPC_E_DISCONNECTED},  // no configured PC: closed at once
              {"127.0.0.1", RPC_E_DISCONNECTED},  // this PC itself
              {"127.0.0.2", S_OK}};
  // Each row has a client of its own, so a refused connection cannot affect the next. connected()
  // has to agree with the result.
  for (const Row& row : rows) {
    RemoteObjectClient client;
    EXPECT_EQ(row.expected, ConnectFrom(row.from, &client)) << row.from;
    EXPECT_EQ(SUCCEEDED(row.expected), client.connected()) << row.from;
  }
}

TEST_F(NetworkShareListenerTest, OnlyNetworkShareAndItsMessageMethodCanBeReached) {
  RemoteObjectClient client;
  ASSERT_EQ(S_OK, ConnectFrom("127.0.0.2", &client));
  uint32_t handle = 0;
  std::string error;
  // The two refusals leave the connection usable: the third creation goes over the same one and
  // succeeds.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, client.CreateObject(kDataShareProgId, &handle, &error));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, client.CreateObject(kVChannelsProgId, &handle, &error));
  ASSERT_EQ(S_OK, client.CreateObject(kNetworkShareProgId, &handle, &error)) << error;

  // The last row is a valid call on the same handle, so it also shows that the refused calls
  // before it harmed neither the object nor the connection.
  struct Row {
    const char* what;
    DispId dispid;
    ArgumentList args;
    HRESULT expected;
  } rows[] = {
      {"another method", kDispNetworkShareMessage + 1, MessageArgs(0, ""), DISP_E_MEMBERNOTFOUND},
      {"one argument", kDispNetworkShareMessage, {Argument{Variant(int32_t{0})}},
       DISP_E_BADPARAMCOUNT},
      {"bytes that are no string", kDispNetworkShareMessage,
       {Argument{Variant(int32_t{0})}, Argument{Variant(int32_t{5})}}, DISP_E_TYPEMISMATCH},
      {"length beyond the bytes", kDispNetworkShareMessage, MessageArgs(5, "abcd"), E_INVALIDARG},
      {"negative length", kDispNetworkShareMessage, MessageArgs(-1, "ab"), E_INVALIDARG},
      {"keep-alive", kDispNetworkShareMessage, MessageArgs(0, ""), S_OK},
  };
  for (Row& row : rows) {
    EXPECT_EQ(row.expected, client.Invoke(handle, row.dispid, row.args).hr) << row.what;
  }
  EXPECT_TRUE(client.connected());
}

TEST_F(NetworkShareListenerTest, MessagesOfAPeerAreDispatchedAndAnOversizedFrameEndsTheConnection) {
  RemoteObjectClient client;
  ASSERT_EQ(S_OK, ConnectFrom("127.0.0.2", &client));
  uint32_t handle = 0;
  std::string error;
  ASSERT_EQ(S_OK, client.CreateObject(kNetworkShareProgId, &handle, &error)) << error;

  PeerConfig config;
  config.sender_id = 2;
  config.receiver_number = 1;
  config.tcp_port = 5049;
  const Payload hello = EncodePeerConfig(config);
  ChannelDefinitionsItem list;
  list.header = static_cast<uint32_t>(PeerKind::kChannelDefinitions);
  ChannelDefinition d;
  d.id = MakeChannelId(2, 1, 5);
  d.name = "Strain";
  d.data_type = dstyReal32;
  list.definitions.push_back(d);
  const Payload definitions = EncodeChannelDefinitions(list);
  for (const Payload* m : {&hello, &definitions}) {
    // An odd length travels padded by one byte.
    std::string bytes = Bytes(*m);
    // The length argument stays the unpadded size: a message of 7 bytes travels as 8 with length
    // 7, and the listener accepts bytes beyond the length.
    if (bytes.size() % 2 != 0) bytes.push_back('\0');
    ArgumentList args = MessageArgs(static_cast<int32_t>(m->size()), bytes);
    ASSERT_EQ(S_OK, client.Invoke(handle, kDispNetworkShareMessage, args).hr);
  }
  // S_OK from Invoke only says that the message was taken. The channel is looked up after its
  // announcement, when the module is sure to know it.
  ASSERT_TRUE(changes_->WaitFor(d.id));
  ChannelDefinition info;
  ASSERT_TRUE(module_->GetChannelDefinition(d.id, &info));
  EXPECT_EQ("Strain", info.name);

  // The string alone fills the frame limit, so the frame around it must exceed it. The length of
  // 1000 lies within the bytes, so the length check is not what refuses this call.
  ArgumentList huge = MessageArgs(1000, std::string(kNetworkShareMaxFrameBytes, 'x'));
  EXPECT_FALSE(SUCCEEDED(client.Invoke(handle, kDispNetworkShareMessage, huge).hr));
  // Unlike a call with bad arguments, which gets an error and keeps its connection, an oversized
  // frame costs the client the connection.
  EXPECT_FALSE(client.connected());
}

}  // namespace
}  // namespace mv
