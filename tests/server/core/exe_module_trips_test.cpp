// Trips of the server module: definitions and states per channel, and the
// road of trip events to sinks and peers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "server/core/exe_module.h"
#include "server/core/delivery/sink.h"
#include "tests/server/core/recording_archive.h"
#include "tests/server/core/test_settings_store.h"

namespace mv {
namespace {

// Checks how the server module stores trip definitions and states per channel and passes trip
// events on. The fixture builds a module with two channels, a recording archive and recording peer
// links; tests define trips with SetTripInformation, feed events through NewTrips, then read back
// with IsTripActive, GetTripInformation and GetTripList. Events bound for sinks are awaited on a
// condition variable, whereas peer posts are checked directly after the call. The order matters in
// most cases: a trip needs its definition before an event can switch its state.
constexpr ChannelID Own(uint32_t n) { return MakeChannelId(1, 1, n); }
constexpr FileTime kT0 = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;

// Records trip events and trip-definition announcements of one sink.
class TripRecorder : public SinkEvents {
 public:
  HRESULT NewTrips(std::span<const TripEvent> events) override {
    std::lock_guard lock(mu_);
    // Copies the span, as the events belong to the caller. Keeping one vector per call lets a test
    // see that events arrived together rather than one by one.
    batches_.emplace_back(events.begin(), events.end());
    cv_.notify_all();
    return S_OK;
  }
  HRESULT TripInformationChanged(ChannelID id) override {
    std::lock_guard lock(mu_);
    changed_.push_back(id);
    cv_.notify_all();
    return S_OK;
  }
  std::vector<std::vector<TripEvent>> WaitForBatches(size_t n) {
    std::unique_lock lock(mu_);
    // The wait's result is ignored on purpose: after ten seconds the method returns whatever has
    // come, and the caller's comparison fails instead of the test hanging. The vector is returned
    // by value, copied while the lock is held.
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return batches_.size() >= n; });
    return batches_;
  }
  std::vector<ChannelID> WaitForChanges(size_t n) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return changed_.size() >= n; });
    return changed_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::vector<TripEvent>> batches_;
  std::vector<ChannelID> changed_;
};

// Peer links that keep what the core posts to them.
class RecordingPeers : public PeerPort {
 public:
  // Reports links at all times, so that the core's posts reach PostToLinks and an empty posts list
  // means that nothing was sent.
  bool HasLinks() const override { return true; }
  void PostToLinks(ItemKind kind, const Payload& payload, int priority) override {
    posts.push_back({kind, payload, priority});
  }
  struct Post {
    ItemKind kind;
    Payload payload;
    int priority;
  };
  std::vector<Post> posts;
};

TripDefinitionEntry Def(ChannelID id, int16_t n, int16_t type, const std::string& name = "") {
  // Levels follow from the trip number, so a mixed-up index shows: trip 0 gets 1.5 and trip 3 gets
  // 1.5 * 4 = 6.0. Both numbers are exact in binary.
  return TripDefinitionEntry{id, n, type, 1.5f * static_cast<float>(n + 1), 0.25f, name};
}

class TripIntakeTest : public ::testing::Test {
 protected:
  TripIntakeTest() {
    ServerSettings settings;
    settings.share_protocol = 1;
    module_.SetSettings(settings);
    for (uint32_t n : {1u, 2u}) {
      ChannelDefinition d;
      d.id = Own(n);
      EXPECT_EQ(S_OK, module_.AddChannel(d, false, false));
    }
  }
  void DefineFour(ChannelID id) {
    // Numbers 0 to 3 get types 11 to 14. Trip 1 is left without a name to cover the empty-name
    // case.
    const TripDefinitionEntry defs[] = {Def(id, 0, 11, "low"), Def(id, 1, 12), Def(id, 2, 13, "hi"),
                                        Def(id, 3, 14, "hihi")};
    module_.SetTripInformation(defs, /*to_peers=*/false);
  }
  void Trip(int16_t n, uint8_t on, FileTime t, ChannelID id = Own(1)) {
    module_.NewTrips({TripEvent{id, n, on, t, 1.0}}, /*to_peers=*/false);
  }

  ManualClock clock_{kT0};
  testing_support::RecordingArchive archive_;
  RecordingPeers peers_;
  testing_support::TestSettingsStore store_;
  // Declared last because it is built from the members above; it is therefore also destroyed
  // first, while they still exist.
  CExeModule module_{clock_, store_.store, &archive_, nullptr, &peers_};
};

TEST_F(TripIntakeTest, FourDefinitionsReadBackAndFurtherElementsAreUndefined) {
  EXPECT_TRUE(module_.GetTripList().empty());
  DefineFour(Own(1));
  std::vector<TripInfo> info;
  // Asking for six elements when four are defined still succeeds and fills six; elements 4 and 5
  // come back with type, level and hysteresis zero.
  ASSERT_TRUE(module_.GetTripInformation(Own(1), 6, &info));
  ASSERT_EQ(info.size(), 6u);
  EXPECT_EQ(info[0].type, 11);
  EXPECT_EQ(info[0].name, "low");
  EXPECT_EQ(info[1].name, std::nullopt);  // an empty name is no name
  EXPECT_DOUBLE_EQ(info[3].level, 6.0);
  EXPECT_DOUBLE_EQ(info[3].hysteresis, 0.25);
  for (size_t n = 4; n < 6; ++n) {
    EXPECT_EQ(info[n].type, 0);
    EXPECT_EQ(info[n].level, 0.0);
    EXPECT_EQ(info[n].hysteresis, 0.0);
  }
  // A channel that was never added gives false, yet the output is still resized to the requested
  // count, replacing the six elements from before.
  EXPECT_FALSE(module_.GetTripInformation(Own(9), 2, &info));
  EXPECT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].type, 0);

  const std::vector<TripListEntry> list = module_.GetTripList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2].id, Own(1));
  EXPECT_EQ(list[2].trip_number, 2);
  EXPECT_EQ(list[2].trip.name, "hi");
}

TEST_F(TripIntakeTest, FewerDefinitionsClearTheRestAndTypeZeroClearsTheState) {
  DefineFour(Own(1));
  module_.NewTrips({{Own(1), 0, 1, kT0, 0.0}, {Own(1), 1, 1, kT0, 0.0}, {Own(1), 2, 1, kT0, 0.0},
                    {Own(1), 3, 1, kT0, 0.0}},
                   false);
  // The shorter list replaces the whole set. Trips 0 and 1 stay active although their types change
  // from 11 and 12 to 21 and 22, while trip 2 loses its state and the list shrinks to two.
  const TripDefinitionEntry two[] = {Def(Own(1), 0, 21), Def(Own(1), 1, 22)};
  module_.SetTripInformation(two, false);
  EXPECT_EQ(module_.IsTripActive(Own(1), 0), 1);
  EXPECT_EQ(module_.IsTripActive(Own(1), 1), 1);
  EXPECT_EQ(module_.IsTripActive(Own(1), 2), 0);
  EXPECT_EQ(module_.GetTripList().size(), 2u);
  // Type 0 means undefined, so trip 0 drops its active state; trip 1, sent again unchanged, keeps
  // its own.
  const TripDefinitionEntry cleared[] = {Def(Own(1), 0, 0), Def(Own(1), 1, 22)};
  module_.SetTripInformation(cleared, false);
  EXPECT_EQ(module_.IsTripActive(Own(1), 0), 0);
  EXPECT_EQ(module_.IsTripActive(Own(1), 1), 1);
  EXPECT_EQ(module_.IsTripActive(Own(1), 4), 0);
  EXPECT_EQ(module_.IsTripActive(Own(9), 0), 0);
}

TEST_F(TripIntakeTest, LaterEventOfATripDecidesItsState) {
  DefineFour(Own(1));
  // Timestamps decide, not positions in the batch. Trip 1 has off at +2 listed before on at +1 and
  // ends off; trip 2 has on at +1 listed before off at +0 and ends on.
  module_.NewTrips({{Own(1), 1, 0, kT0 + 2, 0.0}, {Own(1), 1, 1, kT0 + 1, 0.0},
                    {Own(1), 2, 1, kT0 + 1, 0.0}, {Own(1), 2, 0, kT0, 0.0}},
                   false);
  EXPECT_EQ(module_.IsTripActive(Own(1), 1), 0);
  EXPECT_EQ(module_.IsTripActive(Own(1), 2), 1);
}

TEST_F(TripIntakeTest, EveryTripEventReachesSinksAndPeersUnfilteredButOnlyValidOnesChangeState) {
  auto recorder = std::make_shared<TripRecorder>();
  CSink sink(module_);
  sink.Advise(recorder);
  // Selected channels only, and none selected: trips still arrive.
  ASSERT_EQ(sink.RegisterSinkType(dsskTrips | dsskChannelChanges | dsskSelectedChannels, 1), S_OK);
  DefineFour(Own(1));
  // None of these may change a state: channel 2 has no definitions, trip 4 lies beyond the defined
  // 0 to 3, and channel 7 was never added. All three must still be delivered.
  const std::vector<TripEvent> events = {{Own(2), 0, 1, kT0 + 5, 2.0}, {Own(1), 4, 1, kT0, 1.0},
                                         {Own(7), 0, 1, kT0, 3.0}};
  module_.NewTrips(events, /*to_peers=*/true);
  EXPECT_EQ(module_.IsTripActive(Own(1), 4), 0);
  EXPECT_EQ(module_.IsTripActive(Own(1), 0), 0);

  // The expected order is by channel, not by time: channel 2's event is the latest at +5 but comes
  // before channel 7's. Sinks and peers get the same order.
  const std::vector<TripEvent> sorted = {events[1], events[0], events[2]};
  const std::vector<std::vector<TripEvent>> batches = recorder->WaitForBatches(1);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], sorted);
  EXPECT_EQ(recorder->WaitForChanges(1), std::vector<ChannelID>{Own(1)});

  // Exactly one post: DefineFour passed to_peers as false, so only the trip events were sent on.
  ASSERT_EQ(peers_.posts.size(), 1u);
  EXPECT_EQ(peers_.posts[0].kind, ItemKind::kTripEvents);
  EXPECT_EQ(peers_.posts[0].priority, 1);
  TripEventsItem sent;
  ASSERT_TRUE(DecodeTripEvents(peers_.posts[0].payload, &sent));
  EXPECT_EQ(sent.header, kTripEventsWireKind);
  EXPECT_EQ(sent.events, sorted);
  EXPECT_EQ(S_OK, sink.UnregisterSink());
}

TEST_F(TripIntakeTest, DefinitionsGoToPeersOnlyWhenAsked) {
  // Channel 9 does not exist in this module, but its entry must still appear in what the peers
  // get, since the list is forwarded whole.
  const TripDefinitionEntry defs[] = {Def(Own(1), 0, 5, "a"), Def(Own(9), 1, 6, "b")};
  module_.SetTripInformation(defs, /*to_peers=*/false);
  Trip(0, 1, kT0);  // from a peer: not sent back
  EXPECT_TRUE(peers_.posts.empty());
  module_.SetTripInformation(defs, /*to_peers=*/true);
  ASSERT_EQ(peers_.posts.size(), 1u);
  EXPECT_EQ(peers_.posts[0].kind, ItemKind::kTripDefinitions);
  TripDefinitionsItem sent;
  ASSERT_TRUE(DecodeTripDefinitions(peers_.posts[0].payload, &sent));
  EXPECT_EQ(sent.entries, std::vector<TripDefinitionEntry>(std::begin(defs), std::end(defs)));
}

TEST_F(TripIntakeTest, RedefiningAChannelKeepsItsTripsAndRemovingItDropsThem) {
  DefineFour(Own(1));
  Trip(3, 1, kT0);
  ChannelDefinition d;
  d.id = Own(1);
  d.name = "renamed";
  // Adding an id that already exists updates the definition in place, so the active trip 3
  // survives the rename.
  ASSERT_EQ(S_OK, module_.AddChannel(d, false, false));
  EXPECT_EQ(module_.IsTripActive(Own(1), 3), 1);
  module_.RemoveChannel(Own(1), false);
  // The same id added after a removal starts afresh, with neither the old trip state nor the old
  // definitions.
  ASSERT_EQ(S_OK, module_.AddChannel(d, false, false));
  EXPECT_EQ(module_.IsTripActive(Own(1), 3), 0);
  EXPECT_TRUE(module_.GetTripList().empty());
}

}  // namespace
}  // namespace mv
