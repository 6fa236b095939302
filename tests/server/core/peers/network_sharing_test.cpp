// Network sharing end to end: two server cores in one process talk over
// TCP on loopback (PC 1 on 127.0.0.1, PC 2 on 127.0.0.2, the same port),
// and raw sockets play foreign, broken or vanishing peers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_messages.h"
#include "server/core/peers/peer_network.h"
#include "server/core/delivery/sink.h"
#include "tests/server/core/recording_archive.h"
#include "tests/server/core/test_settings_store.h"
#include "tests/testing/free_port.h"

namespace mv {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kAddress1[] = "127.0.0.1";
constexpr char kAddress2[] = "127.0.0.2";

// A sink handler that records channel changes, values and network status.
class Recorder : public SinkEvents {
 public:
  struct Status {
    int32_t pc;
    std::string name;
    int32_t info;
  };
  HRESULT ChannelChanged(ChannelID id) override {
    return Record([&] { changes_.push_back(id); });
  }
  HRESULT NewMeasValue(ChannelID id, double v, FileTime, Quality) override {
    return Record([&] { values_.emplace_back(id, v); });
  }
  HRESULT NewMeasValues(std::span<const ChannelID> ids, std::span<const double> v,
                        std::span<const FileTime>, std::span<const Quality>) override {
    return Record([&] {
      for (size_t i = 0; i < ids.size(); ++i) values_.emplace_back(ids[i], v[i]);
    });
  }
  HRESULT NewTrips(std::span<const TripEvent> events) override {
    return Record([&] { trips_.insert(trips_.end(), events.begin(), events.end()); });
  }
  HRESULT NewNetworkStatus(int32_t pc, const std::string& name, int32_t info, FileTime) override {
    return Record([&] { statuses_.push_back(Status{pc, name, info}); });
  }
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, seconds(10), done);
  }
  bool Changed(ChannelID id) const {
    return std::find(changes_.begin(), changes_.end(), id) != changes_.end();
  }
  bool GotValue(ChannelID id, double v) const {
    return std::find(values_.begin(), values_.end(), std::make_pair(id, v)) != values_.end();
  }
  bool GotStatus(int32_t pc, int32_t info) const {
    for (const Status& s : statuses_) {
      if (s.pc == pc && s.info == info) return true;
    }
    return false;
  }

 private:
  template <typename F>
  HRESULT Record(F&& f) {
    std::lock_guard lock(mu_);
    f();
    cv_.notify_all();
    return S_OK;
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<ChannelID> changes_;
  std::vector<std::pair<ChannelID, double>> values_;
  std::vector<Status> statuses_;

 public:
  std::vector<TripEvent> trips_;  // read under WaitUntil
};

// A blocking socket of the test playing a peer or a foreign program.
class RawSocket {
 public:
  RawSocket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
  explicit RawSocket(int fd) : fd_(fd) {}
  // Test teardown: a failed close leaves nothing to undo.
  ~RawSocket() { (void)CloseFd(fd_); }
  static sockaddr_in Address(const char* ip, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &sa.sin_addr);
    return sa;
  }
  bool Connect(const char* from, const char* to, uint16_t port) {
    sockaddr_in local = Address(from, 0), remote = Address(to, port);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
           ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }
  bool Listen(const char* at, uint16_t port) {
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = Address(at, port);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd_, 5) == 0;
  }
  std::unique_ptr<RawSocket> Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return nullptr;
    return std::make_unique<RawSocket>(::accept(fd_, nullptr, nullptr));
  }
  void SendBytes(const std::vector<uint8_t>& b) {
    ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
  }
  void SendMessage(const Payload& body) { SendBytes(Frame(body)); }
  // Sends what the other side still takes: for a connection it may close.
  void TrySendMessage(const Payload& body) {
    const std::vector<uint8_t> f = Frame(body);
    (void)::send(fd_, f.data(), f.size(), MSG_NOSIGNAL);
  }
  static std::vector<uint8_t> Frame(const Payload& body) {
    std::vector<uint8_t> f(4);
    const uint32_t n = static_cast<uint32_t>(body.size() + 4);
    for (int i = 0; i < 4; ++i) f[i] = static_cast<uint8_t>(n >> (8 * i));
    f.insert(f.end(), body.begin(), body.end());
    return f;
  }
  // Whether the other side closes within 10 s, without sending anything.
  bool ClosedUnanswered() {
    pollfd p{fd_, POLLIN, 0};
    uint8_t b;
    return ::poll(&p, 1, 10000) == 1 && ::recv(fd_, &b, 1, 0) <= 0;
  }
  // Reads one framed message (keep-alives skipped); nullopt after 10 s.
  std::optional<Payload> ReadMessage() {
    for (;;) {
      uint8_t h[4];
      if (!ReadExactly(h, 4)) return std::nullopt;
      const uint32_t n = h[0] | h[1] << 8 | h[2] << 16 | static_cast<uint32_t>(h[3]) << 24;
      if (n == 4) continue;
      Payload body(n - 4);
      if (!ReadExactly(body.data(), body.size())) return std::nullopt;
      return body;
    }
  }

 private:
  bool ReadExactly(uint8_t* out, size_t n) {
    for (size_t got = 0; got < n;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return false;
      const ssize_t r = ::recv(fd_, out + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }
  int fd_;
};

// One server: settings store, network, core and a sink.
struct Server {
  Server(ManualClock& clock, uint32_t id, uint16_t port, size_t max_connections = 64) {
    ServerSettings s;
    s.computer_id = id;
    s.share_protocol = 1;
    s.tcp_port = port;
    s.remote_server_names[1] = kAddress1;
    s.remote_server_names[2] = kAddress2;
    PeerNetworkOptions o;
    o.bind_address = id == 1 ? kAddress1 : kAddress2;
    o.max_connections = max_connections;
    network = std::make_unique<PeerNetwork>(clock, &store.store, s, o);
    module = std::make_unique<CExeModule>(clock, store.store, &archive, nullptr, network.get());
    module->SetSettings(s);
    sink = std::make_unique<CSink>(*module);
    sink->Advise(recorder);
    EXPECT_EQ(S_OK, sink->RegisterSinkType(dsskChannelChanges | dsskStatus | dsskValues | dsskTrips, 1));
    network->Start(*module);
  }
  ~Server() {
    network->Stop();
    // Teardown: nothing is left to undo if unregistering fails.
    (void)sink->UnregisterSink();
  }
  int32_t InfoOf(uint32_t pc) {
    int32_t n = 31;
    std::vector<PcStatus> pcs;
    if (!network->GetNetworkStatus(&n, &pcs)) return -1;
    return pcs[pc - 1].info;
  }
  void AddChannel(ChannelID id, const std::string& name) {
    ChannelDefinition d;
    d.id = id;
    d.name = name;
    ASSERT_EQ(module->AddChannel(d, true, true), S_OK);
  }

  testing_support::TestSettingsStore store;
  testing_support::RecordingArchive archive;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<PeerNetwork> network;
  std::unique_ptr<CExeModule> module;
  std::unique_ptr<CSink> sink;
};

Payload ConfigFrom(uint32_t pc, uint32_t to) {
  PeerConfig c;
  c.sender_id = static_cast<uint16_t>(pc);
  c.receiver_number = static_cast<uint16_t>(to);
  c.network_timeout_ms = 20000;
  c.reconnect_delay_ms = 60000;
  c.tcp_port = 5049;
  return EncodePeerConfig(c);
}

Payload Definition(uint32_t kind, ChannelID id, const std::string& name) {
  ChannelDefinitionsItem d;
  d.header = kind;
  ChannelDefinition def;
  def.id = id;
  def.name = name;
  def.data_type = dstyReal32;
  d.definitions.push_back(def);
  return EncodeChannelDefinitions(d);
}

class NetworkSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = reserved_.port();
    ASSERT_NE(port_, 0);
  }
  ManualClock clock_;
  ReservedPort reserved_{kAddress1, kAddress2};
  uint16_t port_ = 0;
};

TEST_F(NetworkSharingTest, ChannelsValuesAndStatusTravelBetweenTwoServers) {
  Server a(clock_, 1, port_);
  auto b = std::make_unique<Server>(clock_, 2, port_);
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->GotStatus(2, kPcConnected); }));
  ASSERT_TRUE(b->recorder->WaitUntil([&] { return b->recorder->GotStatus(1, kPcConnected); }));
  int32_t n = 0;
  std::vector<PcStatus> pcs;
  EXPECT_TRUE(a.network->GetNetworkStatus(&n, &pcs));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(a.InfoOf(1), kPcOwn);
  EXPECT_EQ(a.InfoOf(2), kPcConnected);
  EXPECT_EQ(a.InfoOf(3), kPcNotConfigured);

  const ChannelID id = MakeChannelId(1, 1, 7);
  a.AddChannel(id, "Force");
  ASSERT_TRUE(b->recorder->WaitUntil([&] { return b->recorder->Changed(id); }));
  ChannelDefinition info;
  ASSERT_TRUE(b->module->GetChannelDefinition(id, &info));
  EXPECT_EQ(info.name, "Force");

  ValueBatch batch = BatchOfColumns({id}, {2.5f}, {clock_.Now()}, {0xC0});
  ASSERT_EQ(a.module->AddValuesCore(batch), S_OK);
  EXPECT_TRUE(b->recorder->WaitUntil([&] { return b->recorder->GotValue(id, 2.5); }));

  const TripEvent trip{id, 2, 1, clock_.Now(), 3.5};
  a.module->NewTrips({trip}, /*to_peers=*/true);
  EXPECT_TRUE(b->recorder->WaitUntil([&] {
    return std::find(b->recorder->trips_.begin(), b->recorder->trips_.end(), trip) !=
           b->recorder->trips_.end();
  }));

  b.reset();  // PC 2 stops
  EXPECT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->GotStatus(2, kPcDisconnected); }));
  EXPECT_EQ(a.InfoOf(2), kPcDisconnected);
}

TEST_F(NetworkSharingTest, TestCommandIsAnsweredWithOk) {
  // Alone, the server listens on any free port and tells which.
  Server a(clock_, 1, 0);
  const uint16_t port = a.network->WaitListening(seconds(10));
  ASSERT_NE(port, 0);
  RawSocket client;
  ASSERT_TRUE(client.Connect(kAddress1, kAddress1, port));
  client.SendBytes({'T', 'E', 'S', 'T'});
  EXPECT_EQ(client.ReadMessage(), (Payload{'O', 'K', '!', 0}));
}

TEST_F(NetworkSharingTest, ForgedAndMalformedMessagesAreDroppedAndTheConnectionServesOn) {
  // Alone, the server listens on any free port and tells which.
  Server a(clock_, 1, 0);
  const uint16_t port = a.network->WaitListening(seconds(10));
  ASSERT_NE(port, 0);
  const ChannelID forged = MakeChannelId(2, 1, 1), own = MakeChannelId(1, 1, 2),
                  bad_offset = MakeChannelId(2, 1, 3), good = MakeChannelId(2, 1, 4);
  // Claims to be PC 2 from the wrong address: closed as it is accepted, so
  // what it manages to send is never heard.
  RawSocket impostor;
  ASSERT_TRUE(impostor.Connect("127.0.0.3", kAddress1, port));
  impostor.TrySendMessage(ConfigFrom(2, 1));
  impostor.TrySendMessage(Definition(3, forged, "Forged"));

  RawSocket peer;
  ASSERT_TRUE(peer.Connect(kAddress2, kAddress1, port));
  peer.SendMessage(Definition(3, forged, "TooEarly"));  // before its configuration
  peer.SendMessage(ConfigFrom(2, 1));
  peer.SendMessage(Definition(3, own, "NotYours"));     // the receiver's own prefix
  Payload broken = Definition(3, bad_offset, "Broken");
  // The names array starts past the end of the message. (Pointing it at the
  // last byte would not do: that byte ends the units text, so it reads as a
  // valid empty name.)
  const uint32_t past_end = static_cast<uint32_t>(broken.size()) + 100;
  for (int i = 0; i < 4; ++i) broken[12 + i] = static_cast<uint8_t>(past_end >> (8 * i));
  peer.SendMessage(broken);
  peer.SendBytes({2, 0, 0, 0});                         // length word below 4
  // The connection was closed for the bad length word; a new one serves.
  RawSocket again;
  ASSERT_TRUE(again.Connect(kAddress2, kAddress1, port));
  again.SendMessage(ConfigFrom(2, 1));
  again.SendMessage(Definition(3, good, "Good"));
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->Changed(good); }));
  ChannelDefinition info;
  EXPECT_FALSE(a.module->GetChannelDefinition(forged, &info));
  EXPECT_FALSE(a.module->GetChannelDefinition(own, &info));
  EXPECT_FALSE(a.module->GetChannelDefinition(bad_offset, &info));
}

TEST_F(NetworkSharingTest, FloodOfIdleConnectionsLeavesRoomForTheConfiguredPeer) {
  constexpr size_t kSlots = 4;
  // Alone, the server listens on any free port and tells which.
  Server a(clock_, 1, 0, kSlots);
  const uint16_t port = a.network->WaitListening(seconds(10));
  ASSERT_NE(port, 0);
  // Hosts that no listed PC resolves to are closed at once, unanswered.
  std::vector<std::unique_ptr<RawSocket>> strangers;
  for (size_t i = 0; i < 2 * kSlots; ++i) {
    strangers.push_back(std::make_unique<RawSocket>());
    ASSERT_TRUE(strangers.back()->Connect("127.0.0.3", kAddress1, port));
    strangers.back()->SendBytes({'t', 'e', 's', 't'});
    EXPECT_TRUE(strangers.back()->ClosedUnanswered()) << "stranger " << i;
  }
  // Connections from the peer's own address that never introduce
  // themselves fill every slot and more.
  std::vector<std::unique_ptr<RawSocket>> squatters;
  for (size_t i = 0; i < kSlots + 1; ++i) {
    squatters.push_back(std::make_unique<RawSocket>());
    ASSERT_TRUE(squatters.back()->Connect(kAddress2, kAddress1, port));
    squatters.back()->SendBytes({'t', 'e', 's', 't'});
    ASSERT_EQ(squatters.back()->ReadMessage(), (Payload{'O', 'K', '!', 0})) << "squatter " << i;
  }
  // The configured peer still gets a slot and is heard.
  const ChannelID id = MakeChannelId(2, 1, 1);
  RawSocket peer;
  ASSERT_TRUE(peer.Connect(kAddress2, kAddress1, port));
  peer.SendMessage(ConfigFrom(2, 1));
  peer.SendMessage(Definition(3, id, "Heard"));
  EXPECT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->Changed(id); }));
  // The squatter that waited longest made room.
  EXPECT_TRUE(squatters.front()->ClosedUnanswered());
}

TEST_F(NetworkSharingTest, APcHasOneConnectionAndTheNewestReplacesTheOlder) {
  constexpr size_t kSlots = 4;
  Server a(clock_, 1, 0, kSlots);
  const uint16_t port = a.network->WaitListening(seconds(10));
  ASSERT_NE(port, 0);
  // More connections than slots, each introducing itself as PC 2 from its
  // address: each one closes the one before, so they never hold the slots.
  std::vector<std::unique_ptr<RawSocket>> claims;
  for (size_t i = 0; i < 2 * kSlots; ++i) {
    claims.push_back(std::make_unique<RawSocket>());
    ASSERT_TRUE(claims.back()->Connect(kAddress2, kAddress1, port)) << "claim " << i;
    claims.back()->SendMessage(ConfigFrom(2, 1));
    if (i > 0) {
      EXPECT_TRUE(claims[i - 1]->ClosedUnanswered()) << "claim " << i - 1;
    }
  }
  // The real link comes last and is heard.
  const ChannelID id = MakeChannelId(2, 1, 1);
  RawSocket peer;
  ASSERT_TRUE(peer.Connect(kAddress2, kAddress1, port));
  peer.SendMessage(ConfigFrom(2, 1));
  peer.SendMessage(Definition(3, id, "Heard"));
  EXPECT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->Changed(id); }));
  EXPECT_TRUE(claims.back()->ClosedUnanswered());
}

TEST_F(NetworkSharingTest, VanishedPeerIsDroppedAfterTimeoutAndReconnectsAfterTheDelay) {
  // PC 2's listening side, played by the test, listens before A starts: A's
  // first connection attempt must find it, since a refused attempt is only
  // retried when the test clock moves on.
  RawSocket listener;
  ASSERT_TRUE(listener.Listen(kAddress2, port_));
  Server a(clock_, 1, port_);
  auto link = listener.Accept();  // A's link to PC 2
  ASSERT_TRUE(link);
  std::optional<Payload> first = link->ReadMessage();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0], 1);  // the configuration comes first
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->GotStatus(2, kPcConnected); }));

  const ChannelID c1 = MakeChannelId(2, 1, 1), c2 = MakeChannelId(2, 1, 2);
  auto inbound = std::make_unique<RawSocket>();
  ASSERT_TRUE(inbound->Connect(kAddress2, kAddress1, port_));
  inbound->SendMessage(ConfigFrom(2, 1));
  inbound->SendMessage(Definition(5, c1, "One"));
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->Changed(c1); }));
  inbound->SendBytes({200, 0, 0, 0, 3, 0});  // half a message, then silence

  clock_.AdvanceMillis(20001);  // NetworkTimeout without a byte
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->GotStatus(2, kPcDisconnected); }));
  // A still serves others meanwhile.
  RawSocket tester;
  ASSERT_TRUE(tester.Connect(kAddress1, kAddress1, port_));
  tester.SendBytes({'t', 'e', 's', 't'});
  EXPECT_EQ(tester.ReadMessage(), (Payload{'O', 'K', '!', 0}));

  // PC 2 comes back: A's link retries after a twelfth of ReconnectDelay.
  link.reset();
  inbound.reset();
  clock_.AdvanceMillis(5000);
  auto relink = listener.Accept();
  ASSERT_TRUE(relink);
  std::optional<Payload> config = relink->ReadMessage(), list = relink->ReadMessage();
  ASSERT_TRUE(config && list);
  EXPECT_EQ((*config)[0], 1);
  EXPECT_EQ((*list)[0], 5);
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.InfoOf(2) == kPcConnected; }));
  RawSocket back;
  ASSERT_TRUE(back.Connect(kAddress2, kAddress1, port_));
  back.SendMessage(ConfigFrom(2, 1));
  back.SendMessage(Definition(5, c2, "Two"));
  ASSERT_TRUE(a.recorder->WaitUntil([&] { return a.recorder->Changed(c2); }));
  ChannelDefinition info;
  EXPECT_TRUE(a.module->GetChannelDefinition(c2, &info));
  EXPECT_FALSE(a.module->GetChannelDefinition(c1, &info));  // the new full list replaced it
}

}  // namespace
}  // namespace mv
