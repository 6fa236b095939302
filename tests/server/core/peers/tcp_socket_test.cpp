// The peer protocol's TCP connection: framing, the "test" command, bounds
// against a misbehaving peer, inactivity and reconnection, driven on a
// ManualClock against plain sockets on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "platform/unique_fd.h"
#include "server/core/peers/tcp_socket.h"
#include "tests/testing/free_port.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Repeats `step` until `done` holds or 5 s have passed (real time: the
// sockets deliver when the kernel does, never after a fixed wait).
bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done) {
  return WaitUntil(done, std::chrono::seconds(5), step);
}

// A plain blocking client socket, as a foreign program would use.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  // Test teardown: a failed close leaves nothing to undo.
  ~RawClient() { (void)CloseFd(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Whatever has arrived now, without waiting.
  std::vector<uint8_t> Available() {
    std::vector<uint8_t> out(4096);
    const ssize_t n = ::recv(fd_, out.data(), out.size(), MSG_DONTWAIT);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
  // True when the other side has closed (recv gives 0 or an error).
  bool Closed() {
    uint8_t b;
    const ssize_t n = ::recv(fd_, &b, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::vector<uint8_t> Frame(uint32_t length, const std::vector<uint8_t>& body = {}) {
  std::vector<uint8_t> f;
  f.reserve(4 + body.size());
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(length >> (8 * i)));
  for (uint8_t b : body) f.push_back(b);
  return f;
}

class TcpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_.SetBindAddress("127.0.0.1");
    listener_.SetParameters(0, 20000, 60000);
    ASSERT_TRUE(listener_.Listen(0));
    port_ = listener_.local_port();
  }
  // Accepts the one connection a test makes.
  std::unique_ptr<CVXSocket> AcceptOne() {
    std::unique_ptr<CVXSocket> s;
    PumpUntil([&] { s = listener_.Accept(); }, [&] { return s != nullptr; });
    return s;
  }

  ManualClock clock_;
  CVXSocket listener_{clock_};
  uint16_t port_ = 0;
};

TEST_F(TcpSocketTest, TestCommandInAnyCaseIsReceivedAsCommandAndKeepAliveIsNot) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  auto server = AcceptOne();
  ASSERT_TRUE(server);
  client.Send({'T', 'E', 'S', 'T'});
  client.Send(Frame(4));  // keep-alive
  client.Send(Frame(7, {'a', 'b', 'c'}));
  std::vector<TcpReceived> got;
  TcpReceived r;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); while (server->Receive(&r)) got.push_back(r); },
                        [&] { return got.size() >= 2; }));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].is_command);
  EXPECT_EQ(std::memcmp(got[0].command.data(), "TEST", 4), 0);
  EXPECT_FALSE(got[1].is_command);
  EXPECT_EQ(got[1].body, (Payload{'a', 'b', 'c'}));

  static constexpr uint8_t kOk[] = {'O', 'K', '!', 0};
  ASSERT_TRUE(server->QueueMessage(kOk));
  std::vector<uint8_t> answer;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); auto a = client.Available();
                              answer.insert(answer.end(), a.begin(), a.end()); },
                        [&] { return answer.size() >= 8; }));
  EXPECT_EQ(answer, Frame(8, {'O', 'K', '!', 0}));
}

TEST_F(TcpSocketTest, LengthWordBelowFourOrBeyondTheByteCapClosesTheConnection) {
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Row rows[] = {{"length 0", Frame(0)},
                      {"length 3", Frame(3)},
                      {"more than the cap", Frame(1000 + 4)}};
  for (const Row& row : rows) {
    RawClient client(port_);
    auto server = AcceptOne();
    ASSERT_TRUE(server) << row.what;
    server->SetMaxBufferedBytes(999);
    client.Send(row.bytes);
    bool alive = true;
    ASSERT_TRUE(PumpUntil([&] { alive = server->Pump(); }, [&] { return !alive; })) << row.what;
    EXPECT_TRUE(PumpUntil([] {}, [&] { return client.Closed(); })) << row.what;
  }
}

TEST_F(TcpSocketTest, MessageBufferGrowsWithItsBytesNotItsLengthWord) {
  RawClient client(port_);
  auto server = AcceptOne();
  ASSERT_TRUE(server);
  // The largest length word, and a hundred bytes of its body.
  client.Send(Frame(CVXSocket::kMaxLengthWord, std::vector<uint8_t>(100, 7)));
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); }, [&] { return server->held_bytes() > 4; }));
  EXPECT_LT(server->held_bytes(), 64u << 10);
  // The rest arrives and the message is whole.
  std::vector<uint8_t> rest(CVXSocket::kMaxLengthWord - 4 - 100);
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<uint8_t>(i);
  std::thread sender([&] { client.Send(rest); });
  TcpReceived r;
  bool got = false;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); got = got || server->Receive(&r); },
                        [&] { return got; }));
  sender.join();
  ASSERT_EQ(r.body.size(), CVXSocket::kMaxLengthWord - 4);
  EXPECT_EQ(std::vector<uint8_t>(r.body.begin() + 100, r.body.end()), rest);
}

TEST_F(TcpSocketTest, SilentPeerIsDroppedAfterTheTimeoutButKeepAliveHoldsIt) {
  RawClient client(port_);
  auto server = AcceptOne();
  ASSERT_TRUE(server);
  // Half the timeout without sending: the server sends a keep-alive.
  clock_.AdvanceMillis(10001);
  std::vector<uint8_t> got;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); auto a = client.Available();
                              got.insert(got.end(), a.begin(), a.end()); },
                        [&] { return got.size() >= 4; }));
  EXPECT_EQ(got, Frame(4));
  // Traffic from the client just before the timeout keeps it open; the
  // message behind the keep-alive shows both have been read.
  clock_.AdvanceMillis(9999);
  client.Send(Frame(4));
  client.Send(Frame(5, {'x'}));
  TcpReceived r;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); }, [&] { return server->Receive(&r); }));
  clock_.AdvanceMillis(10001);
  EXPECT_TRUE(server->Pump());
  EXPECT_EQ(server->state(), CVXSocket::kConnected);
  clock_.AdvanceMillis(20001);
  EXPECT_FALSE(server->Pump());
  EXPECT_EQ(server->state(), CVXSocket::kFailed);
}

// A clock that moves on by a millisecond every time it is read, as a real
// one may while a round is running.
class TickingClock final : public Clock {
 public:
  FileTime Now() const override { return kUnixEpochFileTime; }
  uint64_t MonotonicMillis() const override { return ++ms_; }

 private:
  mutable std::atomic<uint64_t> ms_{1000};
};

TEST_F(TcpSocketTest, DataArrivingDuringARoundIsNotTakenForSilence) {
  TickingClock ticking;
  CVXSocket listener(ticking);
  listener.SetBindAddress("127.0.0.1");
  listener.SetParameters(0, 20000, 60000);
  ASSERT_TRUE(listener.Listen(0));
  RawClient client(listener.local_port());
  std::unique_ptr<CVXSocket> server;
  ASSERT_TRUE(PumpUntil([&] { server = listener.Accept(); }, [&] { return server != nullptr; }));
  client.Send(Frame(5, {'x'}));
  bool alive = true;
  TcpReceived r;
  ASSERT_TRUE(PumpUntil([&] { alive = server->Pump() && alive; },
                        [&] { return !alive || server->Receive(&r); }));
  EXPECT_TRUE(alive);
  EXPECT_EQ(server->state(), CVXSocket::kConnected);
}

TEST_F(TcpSocketTest, ClientReconnectsQuicklyThreeTimesThenSlowly) {
  // Nothing listens on this port: it is reserved for this test, and the
  // kernel gives it to no outgoing connection.
  const ReservedPort reserved;
  const uint16_t dead_port = reserved.port();
  ASSERT_NE(dead_port, 0);
  CVXSocket client(clock_);
  client.SetParameters(dead_port, 20000, 60000);  // quick 5 s, slow 60 s
  ASSERT_TRUE(client.ClientConnect("127.0.0.1"));
  auto failed = [&] { return client.state() == CVXSocket::kFailed; };
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); }, failed));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    clock_.AdvanceMillis(4999);
    EXPECT_TRUE(client.Pump());
    EXPECT_TRUE(failed()) << "attempt " << attempt << " came early";
    clock_.AdvanceMillis(1);
    EXPECT_TRUE(client.Pump());
    EXPECT_FALSE(failed()) << "attempt " << attempt << " did not come";
    ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); }, failed));
  }
  clock_.AdvanceMillis(5000);
  EXPECT_TRUE(client.Pump());
  EXPECT_TRUE(failed()) << "a fourth quick attempt";
  clock_.AdvanceMillis(55000);
  EXPECT_TRUE(client.Pump());
  EXPECT_FALSE(failed());
}

TEST_F(TcpSocketTest, PeerThatAcceptsAndClosesCountsAsAFailedAttempt) {
  CVXSocket client(clock_);
  client.SetParameters(port_, 20000, 60000);  // quick 5 s, slow 60 s
  auto failed = [&] { return client.state() == CVXSocket::kFailed; };
  // Every connection is accepted and dropped at once, as a peer does that
  // refuses us; one that came through counts as connected first.
  bool connected = false;
  auto refused = [&] {
    connected = false;
    return PumpUntil(
        [&] {
          EXPECT_TRUE(client.Pump());
          connected = connected || client.state() == CVXSocket::kConnected;
          listener_.Accept();  // closed as it goes
        },
        [&] { return connected && failed(); });
  };
  ASSERT_TRUE(client.ClientConnect("127.0.0.1"));
  ASSERT_TRUE(refused());
  for (int attempt = 1; attempt <= 3; ++attempt) {
    clock_.AdvanceMillis(5000);
    EXPECT_TRUE(client.Pump());
    EXPECT_FALSE(failed()) << "quick attempt " << attempt << " did not come";
    ASSERT_TRUE(refused());
  }
  clock_.AdvanceMillis(5000);
  EXPECT_TRUE(client.Pump());
  EXPECT_TRUE(failed()) << "a fourth quick attempt";
  clock_.AdvanceMillis(55000);
  EXPECT_TRUE(client.Pump());
  EXPECT_FALSE(failed());
  // A peer that sends something serves the connection: quick again.
  std::unique_ptr<CVXSocket> server;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); if (!server) server = listener_.Accept(); },
                        [&] { return server && client.state() == CVXSocket::kConnected; }));
  const uint8_t hello[] = {1, 2, 3};
  ASSERT_TRUE(server->QueueMessage(hello));
  TcpReceived r;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(server->Pump()); EXPECT_TRUE(client.Pump()); }, [&] { return client.Receive(&r); }));
  server.reset();
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); }, failed));
  clock_.AdvanceMillis(5000);
  EXPECT_TRUE(client.Pump());
  EXPECT_FALSE(failed()) << "no quick attempt after a served connection";
}

TEST_F(TcpSocketTest, ClientConnectsAndMessagesArriveWhole) {
  CVXSocket client(clock_);
  client.SetParameters(port_, 20000, 60000);
  ASSERT_TRUE(client.ClientConnect("127.0.0.1"));
  std::unique_ptr<CVXSocket> server;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); if (!server) server = listener_.Accept(); },
                        [&] { return server && client.state() == CVXSocket::kConnected; }));
  EXPECT_TRUE(client.TakeJustConnected());
  EXPECT_FALSE(client.TakeJustConnected());
  Payload big(500000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(client.QueueMessage(big));
  TcpReceived r;
  bool got = false;
  ASSERT_TRUE(PumpUntil([&] { EXPECT_TRUE(client.Pump()); EXPECT_TRUE(server->Pump()); got = got || server->Receive(&r); },
                        [&] { return got; }));
  EXPECT_EQ(r.body, big);
  EXPECT_EQ(server->peer_address(), "127.0.0.1");
}

}  // namespace
}  // namespace mv
