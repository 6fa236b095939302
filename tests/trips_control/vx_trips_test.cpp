/*
 * Runs the control against a fake server whose shared state the tests edit and whose events
 * pointer they use to send notifications. The control keeps its own copy of channel and trip
 * definitions: what is set up before Make is read on creation, while later edits need AddChannel,
 * SetChannels or a change notification. The fixture's Trip helper reports trip states, and its
 * launcher, clock and event counters show what the control did in response.
 */
#include "trips_control/vx_trips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testing/unique_temp.h"
#include "tests/trips_control/control_fixture.h"

namespace mv {
namespace {

using Ids_ = std::vector<int32_t>;

TEST_F(ControlTest, NewControlListsEveryServerChannelAsItsSink) {
  VX_Trips& c = Make();
  EXPECT_EQ(13, server_->mask);
  EXPECT_EQ(100, server_->interval_ms);
  EXPECT_EQ(&c, server_->events);
  EXPECT_EQ((Ids_{kA, kB, kC}), Ids());
  EXPECT_EQ(3, server_->largest_id_request) << "sized by ChannelCount";
  std::string name;
  EXPECT_EQ(S_OK, c.ChannelName(2, &name));
  EXPECT_EQ("Strain", name);
  // Positions run from 1 to 3 here, so 0 and 4 are the nearest ones outside on either side.
  for (int32_t bad : {0, 4}) {
    int32_t id = 0;
    EXPECT_EQ(DISP_E_BADINDEX, c.ChannelID(bad, &id));
    EXPECT_EQ(DISP_E_BADINDEX, c.ChannelName(bad, &name));
    EXPECT_EQ(DISP_E_BADINDEX, c.ChannelDescription(bad, &name));
  }
  EXPECT_EQ("Trips Group", c.Name());
  EXPECT_EQ("TripLog.txt", c.LogFilename());
  EXPECT_EQ(4, c.PresentedAccuracy());

  // The server holds the control's address as its event sink, so destruction has to unregister it;
  // a later event would otherwise reach a destroyed object.
  control_.reset();
  EXPECT_TRUE(server_->unregistered);
}

TEST_F(ControlTest, CreationFailsWithTheServer) {
  server_->fail_calls = RPC_E_DISCONNECTED;
  std::unique_ptr<VX_Trips> control;
  // The server's own error code is passed through, and the caller gets no half-built control.
  EXPECT_EQ(RPC_E_DISCONNECTED,
            VX_Trips::Create(std::make_unique<FakeTripsServer>(server_), {}, &control));
  EXPECT_EQ(nullptr, control);
}

TEST_F(ControlTest, AddChannelRefreshesInPlaceAndMapsLargeExponentsToAutomatic) {
  VX_Trips& c = Make();
  EXPECT_EQ(kAutoExponent, c.Channels().Find(kB)->PreferredExponent);
  EXPECT_EQ(3, c.Channels().Find(kA)->PreferredExponent);

  // A value other than 0 is needed to show that the refresh resets it.
  c.AddValue(kA, 5.5);
  server_->Add(kA, "Force renamed", "kN", 31);
  server_->Trip(kA, 1, 2, "Low", 12.5, true);
  c.ClearChanged();
  ASSERT_EQ(S_OK, c.AddChannel(kA));
  const clsTrip* a = c.Channels().Find(kA);
  // Only the position survives a refresh. Name, unit, exponent and trips are taken anew from the
  // server, and the exponent 31 becomes automatic where 3 was kept.
  EXPECT_EQ((Ids_{kA, kB, kC}), Ids());
  EXPECT_EQ(0, a->Value);
  EXPECT_EQ("Force renamed", a->ChannelName);
  EXPECT_EQ("kN", a->units);
  EXPECT_EQ(kAutoExponent, a->PreferredExponent);
  EXPECT_EQ(2, a->Typ[1]);
  EXPECT_EQ(12.5, a->Level[1]);
  EXPECT_TRUE(a->TripActive[1]);
  EXPECT_TRUE(c.Changed());

  // -1 does nothing; an identifier the server dropped leaves the list.
  ASSERT_EQ(S_OK, c.AddChannel(-1));
  c.RemoveChannel(-1);
  EXPECT_FALSE(c.IsChannelKnown(-1));
  server_->Remove(kB);
  // The call reports success although its effect is a removal: a refresh that finds no channel on
  // the server drops the record.
  ASSERT_EQ(S_OK, c.AddChannel(kB));
  EXPECT_EQ((Ids_{kA, kC}), Ids());
  // A channel the server adds later comes in at the end with its notification.
  server_->Add(kD, "New");
  server_->events->OnChannelChanged(kD);
  EXPECT_EQ((Ids_{kA, kC, kD}), Ids());
}

TEST_F(ControlTest, SetChannelsKeepsGivenOrderAndSortMovesListedToFront) {
  VX_Trips& c = Make();
  server_->Add(kD, "D");
  ASSERT_EQ(S_OK, c.SetChannels(2, Ids_{kA, kB}));
  EXPECT_EQ((Ids_{kA, kB}), Ids());
  // The server got kD without sending a notification, so SetChannels has to fetch the new channel
  // itself.
  ASSERT_EQ(S_OK, c.SetChannels(3, Ids_{kD, kA, kB}));
  EXPECT_EQ((Ids_{kD, kA, kB}), Ids());
  // Unknown identifiers end up absent.
  ASSERT_EQ(S_OK, c.SetChannels(2, Ids_{0x09000077, kC}));
  EXPECT_EQ((Ids_{kC}), Ids());
  // The count exceeds the one element given. Both bad counts are refused before the list is
  // touched, so kC is still there afterwards.
  EXPECT_EQ(E_INVALIDARG, c.SetChannels(3, Ids_{kA}));
  EXPECT_EQ(E_INVALIDARG, c.SetChannels(-1, Ids_{}));
  EXPECT_EQ((Ids_{kC}), Ids());

  ASSERT_EQ(S_OK, c.SetChannels(3, Ids_{kA, kB, kC}));
  ASSERT_EQ(S_OK, c.SortChannels(1, Ids_{kB}));
  // kB moves to the front, and the channels not named keep their order among themselves.
  EXPECT_EQ((Ids_{kB, kA, kC}), Ids());
  // Each value is derived from its channel's own identifier, so a lookup still using the old
  // positions after the sort would return the wrong one.
  for (int32_t id : {kA, kB, kC}) c.AddValue(id, id & 0xFF);
  for (int32_t id : {kA, kB, kC}) EXPECT_EQ(id & 0xFF, c.Channels().Find(id)->Value);
}

TEST_F(ControlTest, AddValuesAppliesLastOfEachRunAndRefusesShortArrays) {
  VX_Trips& c = Make();
  // kA comes in two runs around kB: 1 and 2, then 4. The later run must win, which leaves kA at 4
  // and kB at 3.
  const Ids_ ids{kA, kA, kB, kA};
  const std::vector<double> values{1, 2, 3, 4};
  const std::vector<int64_t> times{1, 2, 3, 4};
  const std::vector<uint8_t> q{192, 192, 192, 192};
  ASSERT_EQ(S_OK, c.AddValues(4, ids, values, times, q));
  EXPECT_EQ(4, c.Channels().Find(kA)->Value);
  EXPECT_EQ(3, c.Channels().Find(kB)->Value);

  EXPECT_EQ(S_OK, c.AddValues(0, ids, values, times, q));
  // Five values are announced but each array holds four. The call is refused before any value is
  // applied, so kA stays at 4.
  EXPECT_EQ(E_INVALIDARG, c.AddValues(5, ids, values, times, q));
  EXPECT_EQ(4, c.Channels().Find(kA)->Value);
  // Values of unlisted channels go nowhere.
  c.AddValue(kD, 9);
  EXPECT_EQ(nullptr, c.Channels().Find(kD));
}

TEST_F(ControlTest, TripEventsToggleStatesAndFillHistory) {
  // Defined before Make, so the control knows the trip's type, level and name from the start.
  server_->Trip(kA, 0, 1, "High", 12000);
  VX_Trips& c = Make();
  Trip(kA, 0, true, 100, 12500);
  EXPECT_TRUE(c.Channels().Find(kA)->TripActive[0]);
  EXPECT_EQ(1, c.History().size());
  // Repeating the state is still recorded; a lower clears it.
  Trip(kA, 0, true, 200);
  Trip(kA, 0, false, 300);
  EXPECT_FALSE(c.Channels().Find(kA)->TripActive[0]);
  EXPECT_EQ(3, c.History().size());
  // Slots count from 1 in order of arrival: slot 1 is the first raise, slot 3 the lower.
  EXPECT_TRUE(c.History().Slot(1)->raise());
  EXPECT_FALSE(c.History().Slot(3)->raise());
  // The recorded level is the trip's limit of 12000, not the reported value of 12500.
  EXPECT_EQ(12000, c.History().Slot(1)->level);
  EXPECT_EQ("High", c.History().Slot(1)->name);

  // A trip without a type changes its state but is not recorded.
  Trip(kA, 2, true, 400);
  EXPECT_TRUE(c.Channels().Find(kA)->TripActive[2]);
  // Trip 2 was never defined for kA, so it has no type to record and the count stays at 3.
  EXPECT_EQ(3, c.History().size());
  // Trip numbers outside 0..3 and unlisted channels change nothing.
  Trip(kA, 4, true, 500);
  Trip(kA, -1, true, 500);
  Trip(kD, 0, true, 500);
  EXPECT_EQ(3, c.History().size());

  // The last trip type the history's flag word holds is recorded; one past
  // it changes the state only.
  server_->Trip(kB, 1, 63, "Top", 5);
  server_->Trip(kB, 2, 64, "Beyond", 6);
  // Without this notification the control would still use the old definitions, in which these two
  // trips have no type.
  server_->events->OnChannelChanged(kB);
  Trip(kB, 1, true, 600);
  Trip(kB, 2, true, 700);
  EXPECT_TRUE(c.Channels().Find(kB)->TripActive[2]);
  // One entry more than before although two trips were raised: type 63 is recorded, type 64 is
  // not.
  ASSERT_EQ(4, c.History().size());
  EXPECT_EQ("Top", c.History().Slot(4)->name);
}

TEST_F(ControlTest, AddHistoryValueRefusesBadTripBeforeTouchingRing) {
  VX_Trips& c = Make();
  // Each of these four calls is wrong in one argument only. The seventh is the trip number, valid
  // from 0 to 3, and the fifth is the trip type, of which 63 is the highest.
  EXPECT_EQ(E_INVALIDARG, c.AddHistoryValue(kA, "x", 1, 2, 1, true, 4, 10));
  EXPECT_EQ(E_INVALIDARG, c.AddHistoryValue(kA, "x", 1, 2, 1, true, -1, 10));
  EXPECT_EQ(E_INVALIDARG, c.AddHistoryValue(kA, "x", 1, 2, 64, true, 0, 10));
  EXPECT_EQ(E_INVALIDARG, c.AddHistoryValue(kA, "x", 1, 2, -1, true, 0, 10));
  EXPECT_EQ(0, c.History().size());
  EXPECT_EQ(S_OK, c.AddHistoryValue(kA, "x", 1, 2, 63, true, 3, 10));
  EXPECT_EQ(1, c.History().size());
  // Slot numbers outside the ring give an empty text and no error.
  EXPECT_EQ("", c.MakeLogLine(-1));
  EXPECT_EQ("", c.MakeLogLine(c.History().capacity()));
}

TEST_F(ControlTest, LogActiveAppendsOneLinePerEvent) {
  data_dir_ = UniqueTempPath("lg");
  std::filesystem::create_directories(data_dir_);
  server_->Trip(kA, 1, 1, "Overload", 12000);
  VX_Trips& c = Make();
  Trip(kA, 1, true, 100, 12500);  // log off: no file
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/TripLog.txt"));
  c.SetLogActive(true);
  Trip(kA, 1, true, 200, 12500);
  Trip(kA, 1, false, 300, 11000);
  // Binary mode keeps the CR LF pairs as they were written, also on platforms that translate line
  // ends.
  std::ifstream in(data_dir_ + "/TripLog.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(c.MakeLogLine(2) + "\r\n" + c.MakeLogLine(3) + "\r\n", text.str());
  // Trip numbers are shown from 1, so trip 1 reads #2. The value 12500 is scaled by the exponent 3
  // and shown with four digits as +12.50 kN.
  EXPECT_NE(std::string::npos, c.MakeLogLine(2).find(": Raise #2 'Overload' for 'Force 1'=+12.50 kN > +12.00 kN"));
  // An unwritable log loses no history entry.
  c.SetLogFilename(data_dir_ + "/missing/x.txt");
  Trip(kA, 1, true, 400);
  EXPECT_EQ(4, c.History().size());
  std::filesystem::remove_all(data_dir_);
}

TEST_F(ControlTest, SettersReportOnlyRealChanges) {
  VX_Trips& c = Make();
  c.SetName("Trips Group");
  EXPECT_EQ(0, change_name_);
  c.SetName("Line 2");
  EXPECT_EQ(1, change_name_);
  // The accepted range is 3 to 20, so 1 becomes 3 and 25 becomes 20.
  c.SetPresentedAccuracy(1);
  EXPECT_EQ(3, c.PresentedAccuracy());
  c.SetPresentedAccuracy(25);
  EXPECT_EQ(20, c.PresentedAccuracy());
  // Taken after the real changes above. The next five setters pass the values already in force and
  // must not raise the count.
  const int before = config_change_;
  c.SetPresentedAccuracy(20);
  c.SetHideTripless(false);
  c.SetShowAsHistory(false);
  c.SetLogActive(false);
  c.SetLogFilename("TripLog.txt");
  EXPECT_EQ(before, config_change_);
  c.ClearChanged();
  c.SetLogActive(true);
  EXPECT_FALSE(c.Changed()) << "LogActive does not mark the view changed";
  c.SetShowAsHistory(true);
  EXPECT_TRUE(c.Changed());
  c.SetFont(c.Font());
  EXPECT_EQ(before + 3, config_change_) << "font set counts even when unchanged";
  // The accuracy is listed twice, for 4 to 3 and for 3 to 20. Setting 20 again adds no entry.
  EXPECT_EQ((std::vector<std::string>{"Name", "PresentedAccuracy", "PresentedAccuracy",
                                      "LogActive", "ShowAsHistory", "Font"}),
            changed_);
}

TEST_F(ControlTest, ChosenTripStartsProgramAtMostOncePerMinimumDelay) {
  server_->Trip(kA, 0, 1, "High", 1);
  VX_Trips& c = Make();
  c.SetExternalApplication("\"/opt/my tools/alarm\" --channel \"Force 1\"");
  ASSERT_EQ(S_OK, c.SetExecuteTrips(1, Ids_{kA}, std::vector<int16_t>{0}));
  Trip(kA, 0, true, 1);
  EXPECT_TRUE(launcher_.launches.empty()) << "ExecuteExternal is off";
  // Only a change from inactive to active can start the program, so the trip is lowered before
  // each new attempt.
  Trip(kA, 0, false, 2);

  c.SetExecuteExternal(true);
  c.SetExecuteDelay(10);
  Trip(kA, 0, true, 3);
  ASSERT_EQ(1u, launcher_.launches.size());
  EXPECT_EQ("/opt/my tools/alarm", launcher_.launches[0].program);
  // Quotes hold words with blanks together and are not passed on, neither in the program path nor
  // in the arguments.
  EXPECT_EQ((std::vector<std::string>{"--channel", "Force 1"}), launcher_.launches[0].args);
  Trip(kA, 0, true, 4);  // repeats the active state: no start
  Trip(kA, 0, false, 5);
  clock_.AdvanceMillis(5000);
  Trip(kA, 0, true, 6);
  EXPECT_EQ(1u, launcher_.launches.size()) << "5 s after the start, inside 10 s";
  Trip(kA, 0, false, 7);
  clock_.AdvanceMillis(5000);
  Trip(kA, 0, true, 8);
  // The delay runs from the last real start, not from the attempt refused at 5 s. After 5 + 5 s
  // exactly 10 s have passed, and that is enough.
  EXPECT_EQ(2u, launcher_.launches.size());

  // Without a delay every activation starts; a trip listed twice starts twice;
  // other trips and lowers start nothing.
  c.SetExecuteDelay(0);
  ASSERT_EQ(S_OK, c.SetExecuteTrips(2, Ids_{kA, kA}, std::vector<int16_t>{0, 0}));
  Trip(kA, 0, false, 9);
  Trip(kA, 0, true, 10);
  // The trip is listed twice, so one raise adds two starts: 2 + 2 = 4.
  EXPECT_EQ(4u, launcher_.launches.size());
  Trip(kA, 1, true, 11);
  EXPECT_EQ(4u, launcher_.launches.size());

  // A failed start stays silent; an empty command line starts nothing.
  launcher_.succeed = false;
  c.ExecuteExternalNow();
  // The fake launcher also records a failed attempt, so the count goes from 4 to 5 with no error
  // reaching the caller.
  EXPECT_EQ(5u, launcher_.launches.size());
  c.SetExternalApplication("");
  c.ExecuteExternalNow();
  EXPECT_EQ(5u, launcher_.launches.size());
}

TEST_F(ControlTest, ExecuteTripsAndCanClose) {
  VX_Trips& c = Make();
  EXPECT_TRUE(c.CanCloseControl());
  Ids_ ids;
  std::vector<int16_t> numbers;
  EXPECT_EQ(0, c.GetExecuteTrips(&ids, &numbers));
  // Even with no trips the arrays have one element, the extra one past the count.
  EXPECT_EQ(1u, ids.size());
  EXPECT_EQ(1u, numbers.size());

  EXPECT_EQ(E_INVALIDARG, c.SetExecuteTrips(-1, Ids_{}, {}));
  // The count is checked against the arrays: two trips are announced but only one identifier is
  // given.
  EXPECT_EQ(E_INVALIDARG, c.SetExecuteTrips(2, Ids_{kA}, std::vector<int16_t>{1, 2}));
  EXPECT_EQ(E_INVALIDARG, c.SetExecuteTrips(kMaxExecuteTrips + 1, Ids_{}, {}));
  ASSERT_EQ(S_OK, c.SetExecuteTrips(2, Ids_{kA, kB, kC}, std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(2, c.GetExecuteTrips(&ids, &numbers));
  // Arrays longer than the count are accepted and the rest is ignored, so kC is missing and the
  // extra 0 follows kB.
  EXPECT_EQ((Ids_{kA, kB, 0}), ids);
  EXPECT_EQ((std::vector<int16_t>{1, 2, 0}), numbers);
  EXPECT_FALSE(c.CanCloseControl());

  // Each condition is set alone and then cleared, which shows that execute trips, the execute
  // switch or a command line is each enough to forbid closing.
  ASSERT_EQ(S_OK, c.SetExecuteTrips(0, Ids_{}, {}));
  EXPECT_TRUE(c.CanCloseControl());
  c.SetExecuteExternal(true);
  EXPECT_FALSE(c.CanCloseControl());
  c.SetExecuteExternal(false);
  c.SetExternalApplication("x");
  EXPECT_FALSE(c.CanCloseControl());
}

}  // namespace
}  // namespace mv
