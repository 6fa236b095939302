// The local server under hostile or unlucky clients: frames announced but
// never sent, clients that never greet, more clients than it serves, and a
// client that stops reading its replies beside one that goes on working.

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/byte_io.h"
#include "platform/unique_fd.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_socket.h"
#include "tests/platform/rpc/helpers/frame_of.h"
#include "tests/platform/rpc/helpers/toy_object.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

constexpr int kDeadlineMs = 10000;

TEST(RpcFrameGrowth, BufferFollowsTheBytesNotTheLengthWord) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  // 64 MiB announced, 100 bytes sent, then the end.
  uint8_t header[4];
  PutU32(header, kMaxFrameBytes);
  ASSERT_EQ(4, ::write(fds[0], header, 4));
  const std::vector<uint8_t> some(100, 7);
  ASSERT_EQ(100, ::write(fds[0], some.data(), some.size()));
  ::shutdown(fds[0], SHUT_WR);
  std::vector<uint8_t> got;
  EXPECT_EQ(FrameStatus::kBroken, ReadFrame(fds[1], &got));
  EXPECT_LT(got.capacity(), 1u << 20);
  EXPECT_TRUE(CloseFd(fds[0]));
  EXPECT_TRUE(CloseFd(fds[1]));

  // A whole frame larger than one step still arrives intact.
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  std::vector<uint8_t> big(300 * 1024);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31);
  std::thread writer([&] { EXPECT_TRUE(WriteFrame(fds[0], big)); });
  EXPECT_EQ(FrameStatus::kOk, ReadFrame(fds[1], &got));
  writer.join();
  EXPECT_EQ(big, got);
  EXPECT_TRUE(CloseFd(fds[0]));
  EXPECT_TRUE(CloseFd(fds[1]));
}

// A raw client socket: frames are written and read by hand.
class Raw {
 public:
  explicit Raw(const std::string& path) { connected_ = ConnectTo(path, &fd_, nullptr) == S_OK; }
  ~Raw() {
    // Test teardown: a failed close leaves nothing to undo.
    (void)CloseFd(fd_);
  }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool Send(const RpcMessage& m) { return WriteFrame(fd_, FrameOf(m)); }
  // The next message, or false when the server closed or nothing came in time.
  bool Receive(RpcMessage* m) {
    pollfd p{fd_, POLLIN, 0};
    std::vector<uint8_t> payload;
    return ::poll(&p, 1, kDeadlineMs) == 1 && ReadFrame(fd_, &payload) == FrameStatus::kOk &&
           DecodeRpcMessage(payload.data(), payload.size(), m);
  }
  // Whether the server ends the connection within the deadline, reading and
  // dropping whatever it sends first.
  bool ClosedByServer() {
    uint8_t buffer[4096];
    for (int rounds = 0; rounds < 10000; ++rounds) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kDeadlineMs) != 1) return false;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
    return false;
  }
  HRESULT Greet() {
    RpcMessage hello;
    hello.kind = RpcKind::kHello;
    hello.version = kRpcProtocolVersion;
    RpcMessage reply;
    if (!Send(hello) || !Receive(&reply)) return RPC_E_DISCONNECTED;
    return reply.kind == RpcKind::kHelloReply ? reply.hr : E_UNEXPECTED;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A server on a thread of the test with limits a test chooses.
class LoadedServer : public ::testing::Test {
 protected:
  void Start(const std::function<void(LocalServerConfig*)>& adjust) {
    ASSERT_FALSE(home_.empty());
    LocalServerConfig config = ToyServerConfig(3600000);
    config.home = home_;
    adjust(&config);
    server_ = std::make_unique<LocalServer>(config);
    std::string error;
    ASSERT_EQ(S_OK, server_->AcquireInstance(&error)) << error;
    ASSERT_EQ(S_OK, server_->Bind(&error)) << error;
    serving_ = std::thread([this] { server_->Serve(); });
    socket_ = home_ + "/run/" + kToyAppId + ".sock";
  }

  void TearDown() override {
    if (!server_) return;
    server_->RequestStop();
    serving_.join();
    server_.reset();
  }

  // A fresh client connection with one toy object; S_OK or why not.
  HRESULT Client(std::shared_ptr<ClientConnection>* connection, std::shared_ptr<RemoteObject>* toy) {
    std::string error;
    const HRESULT hr = ClientConnection::Open(socket_, connection, &error);
    if (FAILED(hr)) return hr;
    return (*connection)->CreateObject(kToyProgId, toy, &error);
  }

  static InvokeResult Call(RemoteObject& toy, DispId dispid, std::vector<Variant> values) {
    ArgumentList args;
    for (Variant& v : values) args.push_back(Argument{std::move(v), false});
    return toy.Invoke(dispid, args);
  }

  // A raw client that greets, creates a toy, and then sends `calls` calls
  // whose replies (160 KB each) it never reads.
  std::unique_ptr<Raw> StalledReader(int calls) {
    auto raw = std::make_unique<Raw>(socket_);
    EXPECT_EQ(S_OK, raw->Greet());
    RpcMessage create;
    create.kind = RpcKind::kCreateObject;
    create.id = 1;
    create.text = kToyProgId;
    RpcMessage reply;
    EXPECT_TRUE(raw->Send(create) && raw->Receive(&reply));
    EXPECT_EQ(S_OK, reply.hr);
    RpcMessage fill;
    fill.kind = RpcKind::kInvoke;
    fill.handle = reply.result.Ui4();
    fill.dispid = kToyFill;
    fill.args = {Argument{Variant(int32_t{20000}), false}, Argument{Variant(), true}};
    for (int i = 0; i < calls; ++i) {
      fill.id = 2 + static_cast<uint32_t>(i);
      EXPECT_TRUE(raw->Send(fill));
    }
    return raw;
  }

  ScopedTempDir home_dir_{"mv-rpc"};
  const std::string home_ = home_dir_.path();
  std::string socket_;
  std::unique_ptr<LocalServer> server_;
  std::thread serving_;
};

TEST_F(LoadedServer, SilentOrOversizedHelloEndsTheConnection) {
  Start([](LocalServerConfig* c) { c->hello_timeout_ms = 200; });
  Raw silent(socket_);
  ASSERT_TRUE(silent.connected());
  Raw huge(socket_);
  uint8_t header[4];
  PutU32(header, kMaxFrameBytes);
  ASSERT_EQ(4, ::write(huge.fd(), header, 4));
  EXPECT_TRUE(silent.ClosedByServer());
  EXPECT_TRUE(huge.ClosedByServer());
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> toy;
  ASSERT_EQ(S_OK, Client(&connection, &toy));
  EXPECT_EQ(5, Call(*toy, kToyAdd, {Variant(2), Variant(3)}).value.I4());
}

TEST_F(LoadedServer, ClientsBeyondTheCapAreRefusedUntilOneLeaves) {
  Start([](LocalServerConfig* c) {
    c->max_connections = 3;
    c->hello_timeout_ms = 0;
  });
  Raw silent1(socket_), silent2(socket_);
  // Clients are taken in order, so once this one is greeted all three are.
  auto greeted = std::make_unique<Raw>(socket_);
  ASSERT_EQ(S_OK, greeted->Greet());
  Raw fourth(socket_);
  EXPECT_NE(S_OK, fourth.Greet());
  EXPECT_TRUE(fourth.ClosedByServer());

  greeted.reset();
  // The slot comes back once the server has seen that client go.
  HRESULT hr = E_FAIL;
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> toy;
  WaitUntil(
      [&] {
        connection.reset();
        hr = Client(&connection, &toy);
        return SUCCEEDED(hr);
      },
      std::chrono::milliseconds(kDeadlineMs));
  ASSERT_EQ(S_OK, hr);
  EXPECT_EQ(5, Call(*toy, kToyAdd, {Variant(2), Variant(3)}).value.I4());
}

TEST_F(LoadedServer, StalledReaderHoldsOnlyItsShareOfThePool) {
  // No reply deadline: only the share keeps the pool free for others.
  Start([](LocalServerConfig* c) {
    c->reply_timeout_ms = 0;
    c->max_running_calls = 8;
  });
  // More calls than the pool has threads.
  std::unique_ptr<Raw> stalled = StalledReader(300);
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> toy;
  ASSERT_EQ(S_OK, Client(&connection, &toy));
  EXPECT_EQ(5, Call(*toy, kToyAdd, {Variant(2), Variant(3)}).value.I4());
  stalled.reset();
  EXPECT_TRUE(Call(*toy, kToyWaitLive, {Variant(1)}).value.Bool());
}

TEST_F(LoadedServer, ReplyThatCannotBeWrittenInTimeEndsThatConnectionOnly) {
  Start([](LocalServerConfig* c) { c->reply_timeout_ms = 300; });
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> toy;
  ASSERT_EQ(S_OK, Client(&connection, &toy));
  std::unique_ptr<Raw> stalled = StalledReader(40);
  // The stalled client's object goes with its connection; ours stays.
  EXPECT_TRUE(Call(*toy, kToyWaitLive, {Variant(1)}).value.Bool());
  EXPECT_EQ(5, Call(*toy, kToyAdd, {Variant(2), Variant(3)}).value.I4());
  EXPECT_TRUE(stalled->ClosedByServer());
}

TEST_F(LoadedServer, EventConsumerThatStopsReadingIsCutOffByTheReplyTimeout) {
  Start([](LocalServerConfig* c) { c->reply_timeout_ms = 300; });
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> toy;
  ASSERT_EQ(S_OK, Client(&connection, &toy));
  // A raw client advises a sink on its toy, has the toy post events of
  // 256 KiB each to it, and reads nothing more: not the events, not the
  // reply. The window of events on their way holds more than the socket's
  // buffers take, so a frame cannot be written in time.
  Raw stalled(socket_);
  ASSERT_EQ(S_OK, stalled.Greet());
  RpcMessage create;
  create.kind = RpcKind::kCreateObject;
  create.id = 1;
  create.text = kToyProgId;
  RpcMessage reply;
  ASSERT_TRUE(stalled.Send(create) && stalled.Receive(&reply));
  ASSERT_EQ(S_OK, reply.hr);
  const uint32_t handle = reply.result.Ui4();
  RpcMessage advise;
  advise.kind = RpcKind::kAdvise;
  advise.id = 2;
  advise.handle = handle;
  advise.sink = 1;
  ASSERT_TRUE(stalled.Send(advise) && stalled.Receive(&reply));
  ASSERT_EQ(S_OK, reply.hr);
  RpcMessage post;
  post.kind = RpcKind::kInvoke;
  post.id = 3;
  post.handle = handle;
  post.dispid = kToyPost;
  post.args = {Argument{Variant(int32_t{5}), false}, Argument{Variant(int32_t{100}), false},
               Argument{Variant(int32_t{256 * 1024}), false}};
  ASSERT_TRUE(stalled.Send(post));
  // The stalled client's connection ends, and with it its toy, once the
  // posting call has had every event answered (as failed).
  EXPECT_TRUE(Call(*toy, kToyWaitLive, {Variant(1)}).value.Bool());
  EXPECT_TRUE(stalled.ClosedByServer());
  EXPECT_EQ(5, Call(*toy, kToyAdd, {Variant(2), Variant(3)}).value.I4());
}

}  // namespace
}  // namespace mv
