// The channel store of CExeModule: naming, definitions, removal, lookups.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "server/core/exe_module.h"
#include "server/core/delivery/sink.h"
#include "tests/server/core/event_recorder.h"
#include "tests/server/core/test_settings_store.h"
#include "tests/server/core/recording_archive.h"

namespace mv {
namespace {

using testing_support::EventRecorder;
using testing_support::RecordingArchive;
using testing_support::RecordingVChannels;

// The first argument separates this PC's channels from another's: the module archives those made
// with 1 and not those made with 2.
constexpr ChannelID Own(uint32_t n) { return MakeChannelId(1, 1, n); }
constexpr ChannelID Peer(uint32_t n) { return MakeChannelId(2, 1, n); }

ChannelDefinition Def(ChannelID id, const std::string& name) {
  ChannelDefinition d;
  d.id = id;
  d.name = name;
  return d;
}

class ChannelStoreTest : public ::testing::Test {
 protected:
  // Returns the name the module settled on, which differs from the one asked for when that is
  // taken. With full names on it comes without the source prefix; StoredName shows the name with
  // it.
  std::string Add(ChannelID id, const std::string& name) {
    std::string final_name;
    EXPECT_EQ(module_.AddChannel(Def(id, name), /*unique_name=*/true, /*from_client=*/true,
                                 &final_name),
              S_OK);
    return final_name;
  }
  std::string StoredName(ChannelID id) {
    ChannelDefinition d;
    EXPECT_TRUE(module_.GetChannelDefinition(id, &d));
    return d.name;
  }

  // module_ is given the clock, the store, the archive and vchannels_, so it is declared last:
  // built after them and destroyed before them.
  ManualClock clock_;
  RecordingArchive archive_;
  RecordingVChannels vchannels_;
  testing_support::TestSettingsStore store_;
  CExeModule module_{clock_, store_.store, &archive_, &vchannels_};
};

TEST_F(ChannelStoreTest, TakenNamesCountUpAndOwnNameIsKept) {
  EXPECT_EQ(Add(Own(1), "Force"), "Force");
  // A name without a number is counted up from 2. The next line finds 2 taken as well and gets 3,
  // in the letters it was asked with.
  EXPECT_EQ(Add(Own(2), "Force"), "Force2");
  EXPECT_EQ(Add(Own(3), "force"), "force3");  // names compare without case
  EXPECT_EQ(Add(Own(3), "FORCE"), "FORCE3");  // its own "force3" is no clash
  EXPECT_EQ(Add(Own(1), "Force"), "Force");   // its own name stays its own
  EXPECT_EQ(Add(Own(4), "Force09"), "Force09");
  // A number already at the end is raised instead of another being added: 09 becomes 10, not 092.
  EXPECT_EQ(Add(Own(5), "Force09"), "Force10");
  EXPECT_EQ(StoredName(Own(2)), "Force2");
}

TEST_F(ChannelStoreTest, NamesLeftByRenamedOrRemovedChannelsAreFreeAgain) {
  EXPECT_EQ(Add(Own(1), "Force"), "Force");
  EXPECT_EQ(Add(Own(1), "Load"), "Load");  // renamed: "Force" is free
  EXPECT_EQ(Add(Own(2), "Force"), "Force");
  EXPECT_EQ(Add(Own(3), "load"), "load2");
  module_.RemoveChannel(Own(2), false);
  EXPECT_EQ(Add(Own(4), "FORCE"), "FORCE");
  module_.RemoveAllChannels();
  EXPECT_EQ(Add(Own(5), "Load"), "Load");
}

TEST_F(ChannelStoreTest, FullNamesCarryTheSourcePrefix) {
  ServerSettings settings;
  settings.full_var_names = true;
  settings.remote_server_names[1] = "PC1|LAB1";
  module_.SetSettings(settings);
  {
    // The slots are used under the global lock, and the scope gives it back before the module is
    // called again. Slot 1 is asserted because the Own ids carry 1 as their second argument.
    MutexLock lock(module_.global_lock());
    ASSERT_EQ(module_.source_slots().ReserveSourceSlot("Tessavo|Tessa"), 1);
  }
  EXPECT_EQ(Add(Own(1), "Force"), "Force");
  EXPECT_EQ(StoredName(Own(1)), "Tessa.Force");
  EXPECT_EQ(Add(Own(2), "Force"), "Force2");

  settings.share_protocol = 1;
  module_.SetSettings(settings);
  Add(Own(3), "Torque");
  EXPECT_EQ(StoredName(Own(3)), "LAB1.Tessa.Torque");
}

TEST_F(ChannelStoreTest, DefinitionFieldsAreNormalised) {
  ChannelDefinition d = Def(Own(1), "Force");
  d.description = "first";
  // 31 is not accepted as an exponent and is stored as kNoExponent, while -30 further down is kept
  // as given.
  d.exponent = 31;
  d.upper_limit = 10.0f;
  ASSERT_EQ(module_.AddChannel(d, false, true), S_OK);
  ChannelDefinition stored;
  ASSERT_TRUE(module_.GetChannelDefinition(Own(1), &stored));
  EXPECT_EQ(stored.exponent, kNoExponent);
  EXPECT_EQ(stored.upper_limit, 10.0f);

  // A single backtick means leave the description as it is, so "first" must survive this second
  // AddChannel.
  d.description = "`";
  d.exponent = -30;
  d.lower_limit = -5.0f;
  d.data_type = dstyInteger16;
  d.upper_limit = 7.6f;
  ASSERT_EQ(module_.AddChannel(d, false, true), S_OK);
  ASSERT_TRUE(module_.GetChannelDefinition(Own(1), &stored));
  EXPECT_EQ(stored.description, "first");
  EXPECT_EQ(stored.exponent, -30);
  EXPECT_EQ(stored.upper_limit, 7.6f);  // kept; clients read it as their type's value

  module_.SetChannelDescription(Own(1), "`");
  module_.SetChannelDescription(Own(1), "``");
  ASSERT_TRUE(module_.GetChannelDefinition(Own(1), &stored));
  EXPECT_EQ(stored.description, "``");

  d.data_type = static_cast<EDataTypes>(7);
  EXPECT_EQ(module_.AddChannel(d, false, true), E_INVALIDARG);
}

TEST_F(ChannelStoreTest, UnknownChannelHasNoDefinition) {
  ChannelDefinition d = Def(Own(9), "stale");
  EXPECT_FALSE(module_.GetChannelDefinition(Own(9), &d));
  EXPECT_EQ(d.name, "stale");
}

TEST_F(ChannelStoreTest, OnlyOwnChannelsAreArchivedAndRefilledFromTheArchive) {
  // Set before Add, because the ring is refilled from the archive when the channel is added.
  archive_.set_latest(Own(1), {{1.0f, 100, kQualityGood}, {2.0f, 200, kQualityGood}});
  Add(Own(1), "Own");
  Add(Peer(1), "Peer");
  EXPECT_EQ(archive_.registrations(Own(1)), 1);
  EXPECT_EQ(archive_.registrations(Peer(1)), 0);

  // n goes in as the most items wanted and comes back as the number there are: 10 asked, 2 found.
  int32_t n = 10;
  std::vector<HistoryItem> items;
  ASSERT_TRUE(module_.GetChannelHistory(Own(1), &n, &items));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(items[1].value, 2.0);

  n = 0;
  ASSERT_TRUE(module_.GetChannelHistory(Peer(1), &n, &items));
  EXPECT_EQ(n, 1);  // the placeholder only
  EXPECT_TRUE(items.empty());
}

TEST_F(ChannelStoreTest, RemovalWritesTheRingAndIsAnnounced) {
  Add(Own(1), "Force");
  module_.SetChannelArchiving(Own(1), true, 0, false);
  ValueBatch b = BatchOfColumns({Own(1)}, {1, 2}, {1000, 2000}, {kQualityGood});
  ASSERT_EQ(module_.AddValuesCore(b), S_OK);
  // The two values are still in the ring only, so the items found after the removal must have been
  // written by it.
  ASSERT_TRUE(archive_.ItemsOf(Own(1)).empty());
  vchannels_.changed.clear();

  module_.RemoveChannel(Own(1), false);
  module_.RemoveChannel(Own(1), false);  // unknown now: ignored
  EXPECT_EQ(archive_.ItemsOf(Own(1)).size(), 2u);
  EXPECT_EQ(module_.ChannelCount(), 0u);
  EXPECT_EQ(vchannels_.changed, std::vector<ChannelID>{Own(1)});
}

TEST_F(ChannelStoreTest, FullPeerListRemovesAndAnnouncesChannelsItOmits) {
  auto events = std::make_shared<EventRecorder>();
  CSink sink(module_);
  sink.Advise(events);
  ASSERT_EQ(sink.RegisterSinkType(dsskChannelChanges, 1), S_OK);

  ASSERT_EQ(module_.AddChannelWithFormat({Def(Peer(1), "a"), Def(Peer(2), "b")}, true, false),
            S_OK);
  Add(Own(1), "mine");
  vchannels_.changed.clear();
  // The first true marks the list as complete for its PC: Peer(1) is missing from it and goes,
  // while Own(1) belongs to another PC and stays. Peer(2) is announced first, for its new name,
  // then the removal.
  ASSERT_EQ(module_.AddChannelWithFormat({Def(Peer(2), "b2")}, true, false), S_OK);

  EXPECT_EQ(module_.GetChannelIDs(10), (std::vector<ChannelID>{Own(1), Peer(2)}));
  EXPECT_EQ(vchannels_.changed, (std::vector<ChannelID>{Peer(2), Peer(1)}));
  // Events may arrive after the call returns, hence the wait. Five are due: Peer(1), Peer(2),
  // Own(1), Peer(2) renamed, Peer(1) removed.
  ASSERT_TRUE(events->WaitUntil([](const EventRecorder& r) { return r.changes().size() >= 5; }));
  EXPECT_EQ(events->changes().back(), Peer(1));

  // An empty full list names its PC by the prefix.
  ASSERT_EQ(module_.AddChannelWithFormat({}, true, false, MakeSourceId(2, 0)), S_OK);
  EXPECT_EQ(module_.GetChannelIDs(10), std::vector<ChannelID>{Own(1)});
  EXPECT_EQ(S_OK, sink.UnregisterSink());
}

TEST_F(ChannelStoreTest, ArchivedChannelsKeepTheirDescriptionFileCurrent) {
  archive_.set_description_result(false);
  Add(Own(1), "Force");
  Add(Peer(1), "Remote");
  module_.SetChannelDescription(Own(1), "load cell");
  ASSERT_EQ(archive_.descriptions().size(), 2u);  // never for another PC's channel
  // The two attempts so far failed, so the description still counts as changed. The first
  // SetChannelArchiving writes it, making three; the second finds nothing left to write.
  archive_.set_description_result(true);
  module_.SetChannelArchiving(Own(1), true, 0, false);  // a failed write is tried again
  module_.SetChannelArchiving(Own(1), true, 0, false);
  const auto written = archive_.descriptions();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written.back().first, Own(1));
  EXPECT_EQ(written.back().second.description, "load cell");
}

// An archive whose description writes look whether another thread could take
// the server's global lock meanwhile.
class LockProbingArchive : public RecordingArchive {
 public:
  // Counts a write as outside the lock if a helper thread can take it just then. Asking from the
  // calling thread would not tell, as that thread may be the holder. The join ends the helper
  // before free is read, so the flag needs no lock of its own.
  bool WriteDescription(ChannelID channel, const ChannelDefinition& d) override {
    bool free = false;
    std::thread([&] {
      if (module->global_lock().TryLock()) {
        free = true;
        module->global_lock().Unlock();
      }
    }).join();
    (free ? written_outside : written_inside) += 1;
    return RecordingArchive::WriteDescription(channel, d);
  }
  // Set after the module is built, as its constructor takes the archive, but before the first
  // description is written, since the probe reaches the lock through it.
  CExeModule* module = nullptr;
  int written_outside = 0;
  int written_inside = 0;
};

TEST(ChannelDescriptions, AreWrittenOutsideTheGlobalLockBeforeTheCallReturns) {
  ManualClock clock;
  LockProbingArchive archive;
  testing_support::TestSettingsStore store;
  CExeModule module(clock, store.store, &archive);
  archive.module = &module;
  ASSERT_EQ(module.AddChannel(Def(Own(1), "Force"), true, true), S_OK);
  EXPECT_EQ(archive.written_outside, 1);
  module.SetChannelDescription(Own(1), "load cell");
  EXPECT_EQ(archive.written_outside, 2);
  ChannelDefinition peer_listed = Def(Own(2), "Torque");
  ASSERT_EQ(module.AddChannelWithFormat({peer_listed}, false, true), S_OK);
  EXPECT_EQ(archive.written_outside, 3);
  EXPECT_EQ(archive.written_inside, 0);
  ASSERT_EQ(archive.descriptions().size(), 3u);
  EXPECT_EQ(archive.descriptions()[1].second.description, "load cell");
  // Written: the channels' changed flags are cleared, so opening a window
  // does not write them again.
  module.SetChannelArchiving(Own(1), true, 0, false);
  module.SetChannelArchiving(Own(2), true, 0, false);
  EXPECT_EQ(archive.descriptions().size(), 3u);
}

TEST_F(ChannelStoreTest, RosetteInputsAreStrainChannelsThatAreNoRosettes) {
  ChannelDefinition a = Def(Own(1), "a");
  // "m/m" marks a strain channel; c with "mm" is left out for its unit.
  a.units = "m/m";
  ChannelDefinition b = Def(Own(2), "b");
  b.units = "m/m";
  ChannelDefinition c = Def(Own(3), "c");
  c.units = "mm";
  for (const ChannelDefinition& d : {a, b, c}) ASSERT_EQ(S_OK, module_.AddChannel(d, false, false));
  // b has the right unit but is reported as a rosette, which leaves a as the one input.
  vchannels_.rosette = Own(2);
  const auto inputs = module_.GetPossibleRosetteInputs(10);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].first, Own(1));
  EXPECT_EQ(inputs[0].second, "a");
}

}  // namespace
}  // namespace mv
