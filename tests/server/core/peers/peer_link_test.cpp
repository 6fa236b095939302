// What a peer link does with a message its transport refuses: it keeps the
// message first in line and sends nothing behind it until the link is back.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "server/core/peers/peer_link.h"
#include "server/core/peers/peer_messages.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

using std::chrono::seconds;

// A transport held in memory: it records what it takes and refuses one send,
// once `refuse_after` messages went, dropping the connection as a broken
// socket would; the test brings the connection back.
class FakeTransport : public PeerTransport {
 public:
  struct State {
    Mutex mutex;
    bool connected GUARDED_BY(mutex) = false;
    bool just_connected GUARDED_BY(mutex) = false;
    size_t refuse_after GUARDED_BY(mutex) = 0;
    int refused GUARDED_BY(mutex) = 0;
    std::vector<Payload> sent GUARDED_BY(mutex);
  };

  explicit FakeTransport(State& state) : state_(state) {}

  void Connect() override {
    MutexLock lock(state_.mutex);
    state_.connected = true;
    state_.just_connected = true;
  }
  bool TakeJustConnected() override {
    MutexLock lock(state_.mutex);
    return std::exchange(state_.just_connected, false);
  }
  bool Connected() const override {
    MutexLock lock(state_.mutex);
    return state_.connected;
  }
  bool Send(PayloadView message) override {
    MutexLock lock(state_.mutex);
    if (!state_.connected) return false;
    if (state_.refused == 0 && state_.sent.size() == state_.refuse_after) {
      ++state_.refused;
      state_.connected = false;
      return false;
    }
    state_.sent.emplace_back(message.begin(), message.end());
    return true;
  }
  void Pump() override {}
  void ApplySettings(uint16_t, uint32_t, uint32_t) override {}
  void ResetReconnect() override {}

 private:
  State& state_;
};

// Hands out the configuration exchange of the first connection only.
class ExchangeHost : public PeerLinkHost {
 public:
  explicit ExchangeHost(std::vector<Payload> exchange) : exchange_(std::move(exchange)) {}
  void SetPeerConnected(const CNetworkCommunicationThread&, bool) override {}
  std::vector<Payload> ConfigExchange(uint32_t, uint32_t) override {
    return std::exchange(exchange_, {});
  }

 private:
  std::vector<Payload> exchange_;
};

// The channel each recorded kind-2 message names.
std::vector<ChannelID> RemovedIds(const std::vector<Payload>& sent) {
  std::vector<ChannelID> ids;
  for (const Payload& message : sent) {
    PeerMessage decoded;
    EXPECT_TRUE(DecodePeerMessage(message, &decoded));
    ids.insert(ids.end(), decoded.ids.begin(), decoded.ids.end());
  }
  return ids;
}

Payload Removal(ChannelID id) {
  const ChannelID ids[] = {id};
  return EncodeChannelsRemovedMessage(ids);
}

TEST(PeerLinkTest, RefusedMessageStaysFirstAndNothingPassesItUntilTheLinkIsBack) {
  FakeTransport::State state;
  {
    MutexLock lock(state.mutex);
    state.refuse_after = 1;  // the exchange's second message is refused
  }
  ExchangeHost host({Removal(0x08000001), Removal(0x08000002), Removal(0x08000003)});
  CNetworkCommunicationThread link(host, std::make_unique<FakeTransport>(state), 1, 2);

  ASSERT_TRUE(WaitUntil(
      [&] {
        MutexLock lock(state.mutex);
        return state.refused == 1;
      },
      seconds(10)));
  // Mail that arrives while the link is down waits behind the held messages.
  const ChannelID later[] = {0x08000004};
  ASSERT_TRUE(link.mailbox().Post(ItemKind::kChannelsRemoved, EncodeChannelIdList(later), 1));
  {
    MutexLock lock(state.mutex);
    EXPECT_EQ(RemovedIds(state.sent), std::vector<ChannelID>({0x08000001}));
    state.connected = true;  // back, without a new configuration exchange
  }
  link.mailbox().Wake();

  ASSERT_TRUE(WaitUntil(
      [&] {
        MutexLock lock(state.mutex);
        return state.sent.size() >= 4;
      },
      seconds(10)));
  MutexLock lock(state.mutex);
  EXPECT_EQ(RemovedIds(state.sent),
            std::vector<ChannelID>({0x08000001, 0x08000002, 0x08000003, 0x08000004}));
}

}  // namespace
}  // namespace mv
