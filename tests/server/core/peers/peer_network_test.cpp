// Who a peer may be and what its configuration may change: checked by
// handing messages straight to the network's dispatcher.

#include <gtest/gtest.h>

#include <memory>

#include "server/core/delivery/mailbox.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_messages.h"
#include "server/core/peers/peer_network.h"
#include "tests/server/core/recording_archive.h"
#include "tests/server/core/test_settings_store.h"

namespace mv {
namespace {

// Hands encoded messages to PeerNetwork::DispatchPeerMessage with a PeerOrigin made by the test,
// so address and binding can be chosen without a real connection. Start builds a network and a
// module around one settings store, and the tests then compare what the network, the module and
// the store hold. The network must be stopped before either object goes, and the module, which
// keeps a pointer to the network, must go first.
class PeerNetworkTest : public ::testing::Test {
 protected:
  // The module takes the network's pointer, so the network is made first; the network is started
  // last, once the module has its settings. The index of a remote server name is the PC number: we
  // are PC 1, PC 2 is not listed.
  void Start(bool accept_peer_config) {
    ServerSettings s;
    s.computer_id = 1;
    s.share_protocol = 1;
    s.tcp_port = 0;  // any free port: nothing connects in these tests
    s.config_date = 20240601;
    s.config_time = 120000;
    s.remote_server_names[1] = "127.0.0.1";
    s.remote_server_names[3] = "127.0.0.3|LAB3";
    s.remote_server_names[4] = "keep4";
    PeerNetworkOptions o;
    o.bind_address = "127.0.0.1";
    o.accept_peer_config = accept_peer_config;
    network_ = std::make_unique<PeerNetwork>(clock_, &store_.store, s, o);
    module_ = std::make_unique<CExeModule>(clock_, store_.store, &archive_, nullptr, network_.get());
    module_->SetSettings(s);
    network_->Start(*module_);
  }
  // The pointer is empty when a test has already taken its network down, as the configuration test
  // does after each row.
  void TearDown() override {
    if (network_) network_->Stop();
  }

  // Members are destroyed from the last to the first, so the module goes before the network it
  // points to, and both go before the clock, store and archive they use.
  ManualClock clock_;
  testing_support::TestSettingsStore store_;
  testing_support::RecordingArchive archive_;
  std::unique_ptr<PeerNetwork> network_;
  std::unique_ptr<CExeModule> module_;
};

// Line n of the text names PC n, so "pc5" on the fifth line is a new name for PC 5. The timeout
// differs from the 20000 in force, which makes an adopted configuration visible.
PeerConfig Config(uint16_t from, uint32_t date, uint32_t time) {
  PeerConfig c;
  c.sender_id = from;
  c.receiver_number = 5;  // the sender lists us as PC 5
  c.config_date = date;
  c.config_time = time;
  c.network_timeout_ms = 7000;
  c.reconnect_delay_ms = 12000;
  c.tcp_port = 6000;
  c.full_var_names = 1;
  c.network_text = "127.0.0.1\n\n127.0.0.3|LAB3\n\npc5\n";  // line 4 empty
  return c;
}

// An origin with pc 0 is not bound yet; a configuration that is taken sets it to the sender's
// number. Binding works here although Start(false) forbids adopting settings, so the two decisions
// are separate.
TEST_F(PeerNetworkTest, ConnectionIsBoundOnlyByAConfigurationFromTheNamedAddress) {
  Start(false);
  const Payload config3 = EncodePeerConfig(Config(3, 0, 0));
  struct Row {
    const char* address;
    Payload message;
    bool taken;
  };
  const Row rows[] = {
      {"127.0.0.9", config3, false},                              // wrong address
      {"127.0.0.1", EncodePeerConfig(Config(1, 0, 0)), false},    // claims our own number
      {"127.0.0.3", EncodeChannelsRemovedMessage(std::vector<ChannelID>{}), false},  // not kind 1
      {"127.0.0.3", config3, true},
  };
  for (const Row& row : rows) {
    PeerOrigin origin{row.address, 0};
    EXPECT_EQ(network_->DispatchPeerMessage(row.message, &origin), row.taken) << row.address;
    EXPECT_EQ(origin.pc, row.taken ? 3u : 0u) << row.address;
  }
  // A connection already bound to PC 3 cannot turn into PC 4: the message is refused and the old
  // binding stays.
  PeerOrigin bound{"127.0.0.3", 3};
  EXPECT_FALSE(network_->DispatchPeerMessage(EncodePeerConfig(Config(4, 0, 0)), &bound));
  EXPECT_EQ(bound.pc, 3u);
}

TEST_F(PeerNetworkTest, ConfigurationChangesNothingUnlessAllowedAndNewer) {
  struct Row {
    const char* what;
    bool accept;
    uint32_t date, time;
    bool adopted;
  };
  // The date decides before the time: 235959 on the day before is still older than our 120000.
  // Equal stamps change nothing, and one second later, 120001, is enough.
  const Row rows[] = {
      {"not allowed", false, 20240602, 0, false},
      {"older date", true, 20240531, 235959, false},
      {"same date, older time", true, 20240601, 115959, false},
      {"same date and time", true, 20240601, 120000, false},
      {"newer", true, 20240601, 120001, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The first row finds no settings to delete; false then is expected.
    (void)store_.registry.DeleteKey(Hive::kLocalMachine, kServerSettingsKey);
    Start(row.accept);
    PeerOrigin origin{"127.0.0.3", 3};
    // The message is taken in every row, even where nothing is adopted; the result does not say
    // whether settings changed.
    ASSERT_TRUE(network_->DispatchPeerMessage(EncodePeerConfig(Config(3, row.date, row.time)),
                                              &origin));
    const ServerSettings s = network_->settings();
    EXPECT_EQ(s.network_timeout_ms, row.adopted ? 7000u : 20000u);
    EXPECT_EQ(s.remote_server_names[5], row.adopted ? "pc5" : "");
    EXPECT_EQ(s.remote_server_names[4], "keep4");  // an empty line changes nothing
    EXPECT_EQ(module_->settings().full_var_names, row.adopted);
    // The fallback of 0 shows that nothing was written to the store, which the value in memory
    // could not tell.
    EXPECT_EQ(store_.store.ReadSettingDword("NetworkTimeout", 0), row.adopted ? 7000u : 0u);
    EXPECT_EQ(store_.store.ReadSettingString(NumberedSettingName("RemoteServerName", 5), 96),
              row.adopted ? "pc5" : "");
    // Our own number is never taken from a peer.
    EXPECT_EQ(s.computer_id, 1u);
    EXPECT_EQ(module_->settings().computer_id, 1u);
    EXPECT_FALSE(store_.store.ReadSettingDwordIfPresent("ComputerID").has_value());
    int32_t n = 0;
    std::vector<PcStatus> pcs;
    network_->GetNetworkStatus(&n, &pcs);
    // The number of PCs reaches to the highest listed one, gaps included: names 1, 3 and 4 give 4,
    // and adopting "pc5" gives 5.
    EXPECT_EQ(n, row.adopted ? 5 : 4);
    // The order is needed because the next Start replaces the network before the module; an old
    // module left alive would then point to a destroyed network.
    network_->Stop();
    module_.reset();
    network_.reset();
  }
}

TEST_F(PeerNetworkTest, APostToOneLinkSaysWhetherItWasTaken) {
  Start(false);
  const Payload request(40, 0);
  EXPECT_FALSE(network_->PostToLink(2, ItemKind::kArchiveRequest, request, 1));   // not listed
  EXPECT_FALSE(network_->PostToLink(40, ItemKind::kArchiveRequest, request, 1));  // no such PC
  // PC 3 never connects here, so its link's mailbox fills up.
  for (size_t i = 0; i < Mailbox::kMaxItems; ++i) {
    ASSERT_TRUE(network_->PostToLink(3, ItemKind::kArchiveRequest, request, 1)) << i;
  }
  // A full mailbox refuses the next item at once and reports it, so the caller learns that the
  // request will not go out.
  EXPECT_FALSE(network_->PostToLink(3, ItemKind::kArchiveRequest, request, 1));
}

}  // namespace
}  // namespace mv
