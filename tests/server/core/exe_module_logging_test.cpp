// Log groups and rules inside the server module: real channels open and
// close their archive windows, values taken in one-value mode end a
// session, trip events switch rules, and sinks hear every status.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "server/core/exe_module.h"
#include "server/core/delivery/sink.h"
#include "tests/testing/temp_dir.h"
#include "tests/server/core/event_recorder.h"
#include "tests/server/core/recording_archive.h"
#include "tests/server/core/test_settings_store.h"

namespace mv {
namespace {

constexpr ChannelID Own(uint32_t n) { return MakeChannelId(1, 1, n); }
constexpr FileTime kSec = kTicksPerSecond;
constexpr FileTime kT0 = kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond;

// The recording archive, also keeping the reductions it is told.
class ReductionArchive : public testing_support::RecordingArchive {
 public:
  struct Reduction {
    ChannelID id;
    FileTime from;
    int32_t kind;
    float parameter;
    friend bool operator==(const Reduction&, const Reduction&) = default;
  };
  void SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) override {
    reductions.push_back({id, from, kind, parameter});
  }
  std::vector<Reduction> reductions;
};

class LogActivatorServerTest : public ::testing::Test {
 protected:
  LogActivatorServerTest() {
    ServerSettings settings;
    settings.archive_directory = archive_dir_.path() + "/run_Archive/";
    module_->SetSettings(settings);
    for (uint32_t n = 1; n <= 3; ++n) {
      ChannelDefinition d;
      d.id = Own(n);
      EXPECT_EQ(S_OK, module_->AddChannel(d, false, false));
    }
    sink_->Advise(recorder_);
    EXPECT_EQ(S_OK, sink_->RegisterSinkType(dsskStatus, 1));
  }
  ~LogActivatorServerTest() override {
    // Teardown: nothing is left to undo if unregistering fails.
    if (sink_ != nullptr) (void)sink_->UnregisterSink();
  }

  CLogActivator& activator() { return module_->log_activator(); }
  int32_t AddRule(int32_t type, std::vector<LogRuleTrip> trips = {}, int32_t kind = 0,
                  float parameter = 0.0f) {
    LogRuleSpec spec;
    spec.type = type;
    spec.trips = std::move(trips);
    spec.reduction_kind = kind;
    spec.reduction_parameter = parameter;
    return activator().AddLogRule(spec);
  }
  void AddValue(ChannelID id, FileTime t) {
    ValueBatch batch = BatchOfColumns({id}, {1.0f}, {t}, {kQualityGood});
    ASSERT_EQ(module_->AddValuesCore(batch), S_OK);
  }
  bool Archiving(ChannelID id) {
    const ChannelID ids[] = {id};
    return module_->GetChannelLogActivation(ids)[0];
  }
  std::vector<int32_t> WaitForStatuses(size_t n) {
    std::vector<int32_t> seen;
    recorder_->WaitUntil([&](const testing_support::EventRecorder& r) {
      seen = r.log_status();
      return seen.size() >= n;
    });
    return seen;
  }
  std::string Activity() const {
    std::ifstream in(ActivityFilePath(archive_dir_.path() + "/run_Archive/", clock_.Now()),
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScopedTempDir archive_dir_;
  ManualClock clock_{kT0};
  ReductionArchive archive_;
  testing_support::TestSettingsStore store_;
  std::unique_ptr<CExeModule> module_ =
      std::make_unique<CExeModule>(clock_, store_.store, &archive_);
  std::shared_ptr<testing_support::EventRecorder> recorder_ =
      std::make_shared<testing_support::EventRecorder>();
  std::unique_ptr<CSink> sink_ = std::make_unique<CSink>(*module_);
};

TEST_F(LogActivatorServerTest, OneValueManualSessionEndsWhenEveryChannelTookAValue) {
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 0);
  ASSERT_EQ(activator().AddLogGroup("once", {Own(1), Own(2)}, {0}), 0);
  EXPECT_EQ(activator().ActivateManualRule(0, true), 1);
  EXPECT_TRUE(Archiving(Own(1)) && Archiving(Own(2)));
  AddValue(Own(1), kT0 + kSec);
  EXPECT_FALSE(Archiving(Own(1)));
  EXPECT_TRUE(activator().IsLogging(0));
  AddValue(Own(2), kT0 + 2 * kSec);
  EXPECT_FALSE(Archiving(Own(2)));
  EXPECT_FALSE(activator().IsLogging(0));
  EXPECT_FALSE(activator().IsRuleActive(0));
  EXPECT_EQ(WaitForStatuses(2), (std::vector<int32_t>{32, 3}));
  // The session ends right after the last value taken.
  EXPECT_EQ(Activity(), FormatActivityLine({kT0, true, 0, 0, 32, true}) +
                            FormatActivityLine({kT0 + 2 * kSec + 1, false, 0, -1, 3, false}));
}

// Channels this server does not archive open no window and never take a
// value; the session waits only for those that opened.
TEST_F(LogActivatorServerTest, OneValueSessionWaitsOnlyForChannelsItOpened) {
  ChannelDefinition foreign;
  foreign.id = MakeChannelId(2, 1, 1);  // another PC's channel
  ASSERT_EQ(S_OK, module_->AddChannel(foreign, false, false));
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 0);
  ASSERT_EQ(activator().AddLogGroup("mixed", {Own(1), foreign.id, Own(9)}, {0}), 0);
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 1);
  ASSERT_EQ(activator().AddLogGroup("none here", {foreign.id, Own(9)}, {1}), 1);

  EXPECT_EQ(activator().ActivateManualRule(-1, true), 2);
  EXPECT_FALSE(activator().IsLogging(1));  // nothing to wait for: done at once
  EXPECT_FALSE(activator().IsRuleActive(1));
  EXPECT_TRUE(activator().IsLogging(0));
  AddValue(Own(1), kT0 + kSec);
  EXPECT_FALSE(activator().IsLogging(0));
  EXPECT_FALSE(activator().IsRuleActive(0));
  EXPECT_EQ(WaitForStatuses(4), (std::vector<int32_t>{32, 32, 3, 3}));
}

// Only the group whose session took the value ends; a group logging the
// same channel on an ordinary rule goes on.
TEST_F(LogActivatorServerTest, OneValueSessionLeavesAnotherGroupOfItsChannelLogging) {
  ASSERT_EQ(AddRule(dsrtManual | kOneValueRuleFlag), 0);
  ASSERT_EQ(AddRule(dsrtManual), 1);
  ASSERT_EQ(activator().AddLogGroup("once", {Own(1)}, {0}), 0);
  ASSERT_EQ(activator().AddLogGroup("always", {Own(1), Own(2)}, {1}), 1);
  activator().ActivateManualRule(0, true);
  activator().ActivateManualRule(1, true);
  AddValue(Own(1), kT0 + kSec);
  EXPECT_FALSE(activator().IsLogging(0));
  EXPECT_TRUE(activator().IsLogging(1));
  EXPECT_TRUE(activator().IsRuleActive(1));
  EXPECT_TRUE(Archiving(Own(2)));
}

TEST_F(LogActivatorServerTest, ChannelInTwoGroupsArchivesUntilBothStopped) {
  ASSERT_EQ(AddRule(dsrtManual, {}, dsarKeep1PerXSeconds, 1.0f), 0);
  ASSERT_EQ(AddRule(dsrtManual, {}, dsarKeep1OutOfNValues, 4.0f), 1);
  ASSERT_EQ(activator().AddLogGroup("g0", {Own(1), Own(2)}, {0}), 0);
  ASSERT_EQ(activator().AddLogGroup("g1", {Own(2), Own(3)}, {1}), 1);
  activator().ActivateManualRule(0, true);
  clock_.AdvanceTicks(kSec);
  activator().ActivateManualRule(1, true);
  clock_.AdvanceTicks(kSec);
  activator().ActivateManualRule(0, false);
  EXPECT_FALSE(Archiving(Own(1)));
  EXPECT_TRUE(Archiving(Own(2)));
  EXPECT_TRUE(Archiving(Own(3)));
  activator().ActivateManualRule(1, false);
  EXPECT_FALSE(Archiving(Own(2)));
  EXPECT_FALSE(Archiving(Own(3)));
  // The shared channel keeps the reduction of the group that opened it.
  const std::vector<ReductionArchive::Reduction> reductions = {
      {Own(1), kT0, dsarKeep1PerXSeconds, 1.0f},
      {Own(2), kT0, dsarKeep1PerXSeconds, 1.0f},
      {Own(3), kT0 + kSec, dsarKeep1OutOfNValues, 4.0f}};
  EXPECT_EQ(archive_.reductions, reductions);
}

TEST_F(LogActivatorServerTest, TripEventsSwitchTripRules) {
  ASSERT_EQ(AddRule(dsrtAnyTrip, {{Own(1), 2}}), 0);
  ASSERT_EQ(activator().AddLogGroup("alarm", {Own(3)}, {0}), 0);
  module_->NewTrips({{Own(1), 2, 1, kT0, 5.0}}, false);
  EXPECT_TRUE(Archiving(Own(3)));
  module_->NewTrips({{Own(1), 2, 0, kT0 + kSec, 5.0}}, false);
  EXPECT_FALSE(Archiving(Own(3)));
  // A group defined while the trip is active starts at once.
  module_->NewTrips({{Own(1), 2, 1, kT0 + 2 * kSec, 5.0}}, false);
  ASSERT_EQ(AddRule(dsrtAnyTrip, {{Own(1), 2}}), 1);
  ASSERT_EQ(activator().AddLogGroup("late", {Own(2)}, {1}), 1);
  EXPECT_TRUE(Archiving(Own(2)));
  EXPECT_EQ(WaitForStatuses(4), (std::vector<int32_t>{32, 0, 32, 34}));
}

// A group may name channels before their sources add them (a configuration
// is opened before its devices have come up): a channel that appears while
// its group logs opens as the group's start opened the others, also when
// it comes back after a removal; one that appears while no group of it
// logs stays closed.
TEST_F(LogActivatorServerTest, ChannelAddedAfterItsGroupStartedArchives) {
  ASSERT_EQ(AddRule(dsrtAlwaysActive, {}, dsarKeep1OutOfNValues, 2.0f), 0);
  ASSERT_EQ(activator().AddLogGroup("early", {Own(1), Own(5)}, {0}), 0);
  ASSERT_EQ(AddRule(dsrtManual), 1);
  ASSERT_EQ(activator().AddLogGroup("idle", {Own(6)}, {1}), 1);
  EXPECT_FALSE(Archiving(Own(5)));

  ChannelDefinition late;
  late.id = Own(5);
  ASSERT_EQ(S_OK, module_->AddChannel(late, false, true));
  late.id = Own(6);
  ASSERT_EQ(S_OK, module_->AddChannel(late, false, true));
  EXPECT_TRUE(Archiving(Own(5)));
  EXPECT_FALSE(Archiving(Own(6)));
  const ReductionArchive::Reduction expected{Own(5), 0, dsarKeep1OutOfNValues, 2.0f};
  EXPECT_EQ(archive_.reductions.back(), expected);

  // Its values reach the archive through the open window.
  clock_.AdvanceTicks(30 * kSec);
  AddValue(Own(5), kT0 + kSec);
  AddValue(Own(5), kT0 + 30 * kSec);
  module_->FlushChannel(Own(5));
  bool written = false;
  for (const auto& write : archive_.writes()) {
    if (write.channel == Own(5) && !write.items.empty() && write.window_end < write.window_start) {
      written = true;
    }
  }
  EXPECT_TRUE(written);

  module_->RemoveChannel(Own(5), false);
  EXPECT_FALSE(Archiving(Own(5)));
  late.id = Own(5);
  ASSERT_EQ(S_OK, module_->AddChannel(late, false, true));
  EXPECT_TRUE(Archiving(Own(5)));
}

TEST_F(LogActivatorServerTest, ShutdownStopsLoggingGroups) {
  ASSERT_EQ(AddRule(dsrtAlwaysActive), 0);
  ASSERT_EQ(activator().AddLogGroup("always", {Own(1)}, {0}), 0);
  ASSERT_TRUE(module_->StartLogActivator());
  EXPECT_TRUE(Archiving(Own(1)));
  sink_.reset();
  module_.reset();
  EXPECT_EQ(Activity(), FormatActivityLine({0, true, 0, 0, 34, false}) +
                            FormatActivityLine({0, false, 0, -1, 2, false}));
}

}  // namespace
}  // namespace mv
