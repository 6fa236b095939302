/*
 * Checks what the control writes to a property bag and what it accepts from one. WriteProperties
 * and ReadProperties deal with the settings, while StoreProperties and LoadProperties also carry
 * the channel list, as a count and numbered entries. Settings equal to their default are left out,
 * the font excepted, so a missing entry has to read as the default. Counts and values from a bag
 * are checked before they size or change anything.
 */
#include <gtest/gtest.h>

#include "tests/trips_control/control_fixture.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

using Ids_ = std::vector<int32_t>;
using PropertiesTest = ControlTest;

TEST_F(PropertiesTest, DefaultsAreLeftOutOnWrite) {
  VX_Trips& c = Make();
  PropertyBag bag;
  ASSERT_EQ(S_OK, c.WriteProperties(&bag));
  // The font is written even when nobody has set it; the other settings still have their defaults
  // here.
  EXPECT_EQ((std::vector<std::string>{"Font"}), bag.Names());

  PropertyBag stored;
  ASSERT_EQ(S_OK, c.StoreProperties(&stored));
  // The channel list follows the settings and counts from 1, so the second of kA, kB, kC is
  // ChID_2.
  EXPECT_EQ((std::vector<std::string>{"Font", "NumChannels", "ChID_1", "ChID_2", "ChID_3"}),
            stored.Names());
  EXPECT_EQ(Variant(kB), stored.ReadProperty("ChID_2"));
}

TEST_F(PropertiesTest, StoreThenLoadRestoresSettingsAndChannelOrder) {
  VX_Trips& c = Make();
  c.SetName("Press line");
  UiFont font = c.Font();
  font.bold = true;
  font.size = 12;
  c.SetFont(font);
  c.SetShowAsHistory(true);
  c.SetHideTripless(true);
  c.SetLogFilename("/tmp/press.log");
  c.SetLogActive(true);
  c.SetPresentedAccuracy(7);
  c.SetExternalApplication("alarm --loud");
  c.SetExecuteExternal(true);
  c.SetExecuteDelay(2.5f);
  ASSERT_EQ(S_OK, c.SetExecuteTrips(2, Ids_{kA, kC}, std::vector<int16_t>{1, 3}));
  ASSERT_EQ(S_OK, c.SetChannels(2, Ids_{kC, kA}));
  PropertyBag bag;
  ASSERT_EQ(S_OK, c.StoreProperties(&bag));
  // The comparison includes the order of the names. Execute trips are numbered from 0 but channels
  // from 1, and a reader has to keep to both.
  EXPECT_EQ((std::vector<std::string>{"Font", "Name", "ShowAsHistory", "HideTripless",
                                      "LogFilename", "LogActive", "PresentedAccuracy",
                                      "ExternalApp", "ExecuteExt", "ExecuteDelay",
                                      "ExecuteTrips", "ExecuteID_0", "ExecuteTrip_0",
                                      "ExecuteID_1", "ExecuteTrip_1", "NumChannels", "ChID_1",
                                      "ChID_2"}),
            bag.Names());

  // Through the bytes a configuration file keeps.
  PropertyBag reread;
  ASSERT_EQ(S_OK, reread.SetContents(bag.Contents()));
  // Dropping the first control and clearing the counter makes sure that the values and the single
  // name event below come from the load into a new control.
  control_.reset();
  change_name_ = 0;
  VX_Trips& d = Make();
  ASSERT_EQ(S_OK, d.LoadProperties(reread));
  EXPECT_EQ(1, change_name_);
  EXPECT_EQ("Press line", d.Name());
  EXPECT_EQ(font, d.Font());
  EXPECT_TRUE(d.ShowAsHistory());
  EXPECT_TRUE(d.HideTripless());
  EXPECT_EQ("/tmp/press.log", d.LogFilename());
  EXPECT_TRUE(d.LogActive());
  EXPECT_EQ(7, d.PresentedAccuracy());
  EXPECT_EQ("alarm --loud", d.ExternalApplication());
  EXPECT_TRUE(d.ExecuteExternal());
  EXPECT_EQ(2.5f, d.ExecuteDelay());
  Ids_ ids;
  std::vector<int16_t> numbers;
  EXPECT_EQ(2, d.GetExecuteTrips(&ids, &numbers));
  // The arrays have one element more than the returned count: two trips give three elements, the
  // last being 0.
  EXPECT_EQ((Ids_{kA, kC, 0}), ids);
  EXPECT_EQ((std::vector<int16_t>{1, 3, 0}), numbers);
  EXPECT_EQ((Ids_{kC, kA}), Ids()) << "the stored channels replace the list, in stored order";
  // The bag holds only identifiers for channels, so the name has to come from the server again.
  EXPECT_EQ("Temp", d.Channels().Find(kC)->ChannelName);
}

TEST_F(PropertiesTest, LoadKeepsStoredChannelsTheServerDoesNotKnowYet) {
  VX_Trips& c = Make();
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("NumChannels", Variant(int32_t{3})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_1", Variant(int32_t{-1})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_2", Variant(kD)));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_3", Variant(kB)));
  ASSERT_EQ(S_OK, c.LoadProperties(bag));
  // The -1 entry is skipped, so a stored count of 3 gives two channels. kD stays although the
  // server lacks it, unlike in SetChannels, which leaves unknown identifiers out.
  EXPECT_EQ((Ids_{kD, kB}), Ids());
  EXPECT_EQ("", c.Channels().Find(kD)->ChannelName);
  // Its first change notification fills the bare record.
  server_->Add(kD, "Late");
  server_->events->OnChannelChanged(kD);
  EXPECT_EQ("Late", c.Channels().Find(kD)->ChannelName);
  // The notification fills the record where it stands: kD remains first and is not appended again.
  EXPECT_EQ((Ids_{kD, kB}), Ids());
}

TEST_F(PropertiesTest, StoredValuesAreCheckedBeforeUse) {
  VX_Trips& c = Make();
  // Sets one trip beforehand, so the bad counts below have something they could wrongly overwrite.
  ASSERT_EQ(S_OK, c.SetExecuteTrips(1, Ids_{kA}, std::vector<int16_t>{2}));
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.WriteProperty("PresentedAccuracy", Variant(int16_t{30})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteTrips", Variant(int32_t{-5})));
  c.ReadProperties(bag);
  // The stored 30 is limited to 20, the same upper bound the setter applies.
  EXPECT_EQ(20, c.PresentedAccuracy());
  Ids_ ids;
  std::vector<int16_t> numbers;
  EXPECT_EQ(1, c.GetExecuteTrips(&ids, &numbers)) << "a negative count sizes nothing";

  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteTrips", Variant(int32_t{2'000'000'000})));
  c.ReadProperties(bag);
  // An oversized count is ignored as a whole, not cut down to the maximum, so the earlier single
  // trip remains.
  EXPECT_EQ(1, c.GetExecuteTrips(&ids, &numbers));

  // Two execute trips, the second trip number missing: it reads as 0.
  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteTrips", Variant(int32_t{2})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteID_0", Variant(kA)));
  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteTrip_0", Variant(int16_t{3})));
  ASSERT_EQ(S_OK, bag.WriteProperty("ExecuteID_1", Variant(kB)));
  c.ReadProperties(bag);
  EXPECT_EQ(2, c.GetExecuteTrips(&ids, &numbers));
  EXPECT_EQ((Ids_{kA, kB, 0}), ids);
  EXPECT_EQ((std::vector<int16_t>{3, 0, 0}), numbers);

  // A damaged channel count leaves the list alone.
  ASSERT_EQ(S_OK, bag.WriteProperty("NumChannels", Variant(int32_t{-1})));
  // The refusal leaves the three channels from creation in place, not an empty or partly loaded
  // list.
  EXPECT_EQ(E_INVALIDARG, c.LoadProperties(bag));
  EXPECT_EQ((Ids_{kA, kB, kC}), Ids());
  // Text that gives no number is treated like the negative count.
  ASSERT_EQ(S_OK, bag.WriteProperty("NumChannels", Variant("many")));
  EXPECT_EQ(E_INVALIDARG, c.LoadProperties(bag));
  EXPECT_EQ(3, c.ChannelCount());
}

TEST_F(PropertiesTest, DefaultNameFollowsTheLanguage) {
  VxTripsEnvironment env;
  env.language_id = 7;
  std::unique_ptr<VX_Trips> german;
  ASSERT_EQ(S_OK, VX_Trips::Create(std::make_unique<FakeTripsServer>(server_), env, &german));
  EXPECT_EQ("Grenzwertgruppe", german->Name());
  PropertyBag bag;
  ASSERT_EQ(S_OK, german->WriteProperties(&bag));
  // The name was never changed from the German default, so it is left out. This is why the group
  // takes the reader's language after loading.
  EXPECT_FALSE(bag.Contains("Name"));
  // A name equal to the language's default reads back as the reader's default.
  VX_Trips& english = Make();
  english.ReadProperties(bag);
  EXPECT_EQ("Trips Group", english.Name());
}

TEST_F(PropertiesTest, OnlyTheStoredSpellingOfAPositionWithinTheCountIsRead) {
  VX_Trips& c = Make();
  PropertyBag bag;
  // A count far above what the bag holds reads what is there, in order.
  ASSERT_EQ(S_OK, bag.WriteProperty("NumChannels", Variant(kMaxStoredChannels)));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_900000", Variant(kA)));
  ASSERT_EQ(S_OK, bag.WriteProperty("chid_2", Variant(kC)));      // names ignore case
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_07", Variant(kD)));     // not how a store spells 7
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_0", Variant(kD)));      // positions start at 1
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_x", Variant(kD)));
  ASSERT_EQ(S_OK, bag.WriteProperty("ChID_3", Variant("text")));  // no number
  ASSERT_EQ(S_OK, c.LoadProperties(bag));
  // The order comes from the position numbers and not from the order of writing: position 2 gives
  // kC, then position 900000 gives kA, although kA was written first.
  EXPECT_EQ((Ids_{kC, kA}), Ids());

  // Within the count only.
  ASSERT_EQ(S_OK, bag.WriteProperty("NumChannels", Variant(int32_t{899999})));
  // One below the position of kA, so that entry now falls outside and only kC is left.
  ASSERT_EQ(S_OK, c.LoadProperties(bag));
  EXPECT_EQ((Ids_{kC}), Ids());
}

}  // namespace
}  // namespace mv
