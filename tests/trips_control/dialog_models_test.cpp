/*
 * Tests the logic behind the control's dialogs without any windows. Each model is loaded from a
 * control and its server, changed as a user would change it, and applied back, after which the
 * control itself is asked for the result. The decoding of dropped channel lists is checked on raw
 * bytes. The fixture supplies the fake server with its channels A, B and C; tests add a fourth
 * when they need one.
 */
#include <gtest/gtest.h>

#include "platform/byte_io.h"
#include "tests/trips_control/control_fixture.h"
#include "common/drag_data.h"
#include "trips_control/property_page_models.h"
#include "trips_control/select_channels_model.h"

namespace mv {
namespace {

// Builds a 32-bit count followed by one 32-bit word per id. The count is passed separately so that
// it can disagree with the ids that are really there.
std::vector<uint8_t> DropBytes(int32_t count, const std::vector<int32_t>& ids) {
  std::vector<uint8_t> bytes(4 + 4 * ids.size());
  PutU32(bytes.data(), static_cast<uint32_t>(count));
  for (size_t i = 0; i < ids.size(); ++i) PutU32(bytes.data() + 4 + 4 * i, static_cast<uint32_t>(ids[i]));
  return bytes;
}

TEST(ChannelDrop, CountIsLimitedToTheBytes) {
  EXPECT_EQ((std::vector<int32_t>{7, -8}), DecodeChannelDrop(DropBytes(2, {7, -8})));
  // The count claims a million ids but the bytes hold one, so one is returned.
  EXPECT_EQ((std::vector<int32_t>{7}), DecodeChannelDrop(DropBytes(1000000, {7})));
  EXPECT_TRUE(DecodeChannelDrop(DropBytes(0, {7})).empty());
  EXPECT_TRUE(DecodeChannelDrop(DropBytes(-1, {7})).empty());
  // Two bytes are too short even for the count.
  EXPECT_TRUE(DecodeChannelDrop(std::vector<uint8_t>{1, 0}).empty());
}

using ModelsTest = ControlTest;

TEST_F(ModelsTest, SelectionDialogListsBothSidesAndMovesBlocks) {
  server_->Add(kD, "Load", "kg", 0, "Cell 4");
  VX_Trips& c = Make();
  // Deliberately not in the server's order, to show that the dialog keeps the control's own order
  // on the chosen side.
  ASSERT_EQ(S_OK, c.SetChannels(2, std::vector<int32_t>{kC, kA}));
  SelectChannelsModel m;
  ASSERT_EQ(S_OK, m.Load(c.Server(), c));
  EXPECT_EQ((std::vector<int32_t>{kC, kA}), m.ChosenIds());
  ASSERT_EQ(2u, m.available().size());
  EXPECT_EQ("Strain", m.available()[0].text);
  EXPECT_EQ("Load (Cell 4)", m.available()[1].text);

  m.available()[0].selected = m.available()[1].selected = true;
  m.Select();
  EXPECT_TRUE(m.available().empty());
  EXPECT_EQ((std::vector<int32_t>{kC, kA, kB, kD}), m.ChosenIds());

  // A block of two moves down together; selected lines at the end stay.
  auto select = [&m](std::vector<bool> marks) {
    // Sets every mark anew, because lines carry their marks along when they move.
    for (size_t i = 0; i < marks.size(); ++i) m.chosen()[i].selected = marks[i];
  };
  select({true, true, false, false});
  m.MoveDown();
  // C and A were marked; B, the line below them, passes above the block, so C, A, B, D becomes B,
  // C, A, D.
  EXPECT_EQ((std::vector<int32_t>{kB, kC, kA, kD}), m.ChosenIds());
  EXPECT_TRUE(m.chosen()[1].selected && m.chosen()[2].selected && !m.chosen()[0].selected);
  select({false, true, false, true});
  m.MoveDown();
  // C swaps with A, while D is already last and cannot move.
  EXPECT_EQ((std::vector<int32_t>{kB, kA, kC, kD}), m.ChosenIds());
  select({true, false, true, false});
  m.MoveUp();
  // The mirror case: B is already first and stays, and C swaps back above A.
  EXPECT_EQ((std::vector<int32_t>{kB, kC, kA, kD}), m.ChosenIds());

  select({false, true, true, false});
  m.Remove();
  EXPECT_EQ((std::vector<int32_t>{kB, kD}), m.ChosenIds());
  ASSERT_EQ(S_OK, c.SetChannels(static_cast<int32_t>(m.ChosenIds().size()), m.ChosenIds()));
  EXPECT_EQ((std::vector<int32_t>{kB, kD}), Ids());
}

TEST_F(ModelsTest, GeneralPageLoadsFromFirstAndAppliesToAll) {
  VX_Trips& first = Make();
  first.SetShowAsHistory(true);
  first.SetHideTripless(true);
  std::unique_ptr<VX_Trips> second;
  // Made with a default environment and none of the first control's settings, so whatever both
  // share later must have come from Apply.
  ASSERT_EQ(S_OK, VX_Trips::Create(std::make_unique<FakeTripsServer>(server_), {}, &second));

  GeneralPage page = GeneralPage::Load(first);
  EXPECT_EQ(1, page.mode_index);
  EXPECT_FALSE(page.hide_enabled());
  EXPECT_EQ(kChecked, page.hide_tripless) << "disabled but keeps its state";
  EXPECT_FALSE(page.log_name_enabled());
  EXPECT_EQ("4", page.digits);

  page.name = "Both";
  page.log_name = "/tmp/both.txt";
  VX_Trips* const controls[] = {&first, second.get()};
  const struct {
    const char* digits;
    int16_t applied;
  } rows[] = {{"7 digits", 7}, {"none", 3}, {"99999999999999999999", 20}, {"-5", 3}, {"12", 12}};
  // Leading digits count and the rest is ignored, as in "7 digits". Text without a number and
  // negative numbers give 3, not the value applied before, and a number too large for any integer
  // ends at 20.
  for (const auto& row : rows) {
    page.digits = row.digits;
    page.Apply(controls, LocaleInfo{});
    for (VX_Trips* control : controls) EXPECT_EQ(row.applied, control->PresentedAccuracy()) << row.digits;
  }
  for (VX_Trips* control : controls) {
    EXPECT_EQ("Both", control->Name());
    EXPECT_TRUE(control->ShowAsHistory());
    EXPECT_TRUE(control->HideTripless());
    EXPECT_EQ("/tmp/both.txt", control->LogFilename());
  }
  page.hide_tripless = kGreyed;
  // With no mode chosen, each control keeps its own, so the second still shows the history set by
  // the earlier Apply.
  page.mode_index = -1;
  second->SetHideTripless(false);
  page.Apply(controls, LocaleInfo{});
  EXPECT_FALSE(second->HideTripless()) << "a grey box leaves it";
  EXPECT_TRUE(second->ShowAsHistory());
}

TEST_F(ModelsTest, ExternalPageListsServerTripsAndAppliesMinimumWait) {
  server_->Add(kD, "Force", "N", 0, "Press");
  server_->Trip(kD, 2, 2, "Low", 12.5);
  server_->Trip(kD, 3, 2, "", 12.5);
  // Added last but listed first: within a channel the lines follow the trip number. The comparison
  // 9 has no sign to show, so the line leaves the condition out and shows the channel's extra text
  // instead.
  server_->Trip(kD, 0, 9, "Odd", 1);
  // The server has no channel with this id, so the line shows the id in hex in place of a name.
  server_->Trip(0x0A000005, 1, 1, "Far", 3);
  server_->order.erase(std::find(server_->order.begin(), server_->order.end(), kD));  // listed by trips only
  VX_Trips& c = Make();
  std::vector<TripLine> lines;
  ASSERT_EQ(S_OK, LoadTripLines(c.Server(), LocaleInfo{}, &lines));
  std::vector<std::string> texts;
  for (const TripLine& line : lines) texts.push_back(line.text);
  EXPECT_EQ((std::vector<std::string>{"Odd (Press)", "Low (Force <= 12.5)", "Force <= 12.5",
                                      "Far (#A000005 >= 3)"}),
            texts);

  // Trip 3 of D is the third line; trip 1 of A is defined nowhere, so it must not mark a line.
  ASSERT_EQ(S_OK, c.SetExecuteTrips(2, std::vector<int32_t>{kD, kA},
                                    std::vector<int16_t>{3, 1}));
  ExternalAppPage page = ExternalAppPage::Load(c, lines);
  EXPECT_EQ((std::vector<bool>{false, false, true, false}), page.selected)
      << "trips no longer defined select nothing";
  page.SetMinWaitText("-5", LocaleInfo{});
  EXPECT_EQ(0.0f, page.min_wait);
  page.SetMinWaitText("2.5 s", LocaleInfo{});
  EXPECT_EQ(2.5f, page.min_wait);
  // A single ends near 3.4e38, so 1e300 cannot be stored, and the 2.5 from the step before stays.
  page.SetMinWaitText("1e300", LocaleInfo{});
  EXPECT_EQ(2.5f, page.min_wait) << "beyond a single keeps the previous wait";
  EXPECT_EQ("2.5", SingleText(page.min_wait, LocaleInfo{}));
  // Picks the second and fourth lines: trip 2 of D and trip 1 of the unknown channel.
  page.selected = {false, true, false, true};
  page.application = "alarm";
  page.execute = true;
  ASSERT_EQ(S_OK, page.Apply(&c, lines));
  std::vector<int32_t> ids;
  std::vector<int16_t> numbers;
  // Returns the number of trips, 2, while both lists hold a third entry, a closing 0.
  EXPECT_EQ(2, c.GetExecuteTrips(&ids, &numbers));
  EXPECT_EQ((std::vector<int32_t>{kD, 0x0A000005, 0}), ids);
  EXPECT_EQ((std::vector<int16_t>{2, 1, 0}), numbers);
  EXPECT_EQ(2.5f, c.ExecuteDelay());
  EXPECT_TRUE(c.ExecuteExternal());
}

}  // namespace
}  // namespace mv
