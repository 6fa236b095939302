/*
 * Tests the table that shows one latest value for each channel. Values reach it through the sink
 * it registers with the fake server, and are then read back as cell text or as one text of the
 * whole table. A second test saves the settings and loads them twice, once as stored and once with
 * the channel ids mapped to another source.
 */
#include <gtest/gtest.h>

#include "controls/display/channel_id_mapping.h"
#include "controls/display/numerics_model.h"
#include "tests/controls/display/fake_display_server.h"

namespace mv {
namespace {

struct RecordedEvents : NumericsEvents {
  std::vector<std::string> seen;
  void NameChanged() override { seen.push_back("NameChanged"); }
  void SettingsChanged() override { seen.push_back("SettingsChanged"); }
  void ConfigureChannelRequest(int32_t id) override {
    seen.push_back("Configure " + std::to_string(id));
  }
};

TEST(NumericsModelTest, ShowsTheLatestValueOfEachChannel) {
  auto server = std::make_shared<FakeServerState>();
  // Only channel 7 is known to the server. Channel 8 can still be added, and shows its number as
  // its name and no units.
  server->channels[7] = {"Load", "", "kN"};
  ManualClock clock;
  NumericsModel table(FakeServerFactory(server), clock);
  RecordedEvents events;
  table.SetEvents(&events);
  ASSERT_TRUE(table.AddChannel(7));
  ASSERT_TRUE(table.AddChannel(8));
  EXPECT_EQ(server->mask, 0x49);
  EXPECT_EQ(server->min_interval_ms, kNumericsSlowIntervalMs);
  // Shown until the first value arrives.
  EXPECT_EQ(table.ValueText(table.channels()[0]), "---");

  // Channel 7 comes twice in the batch and the later value, 2.5, is the one shown.
  server->Deliver({7, 7, 8}, {1.25, 2.5, -0.0004}, {10, 20, 20}, {0xC0, 0xC0, 0xE0});
  EXPECT_EQ(table.ValueText(table.channels()[0]), "2.500");
  // Rounded to three decimals nothing is left of -0.0004, but the sign is kept.
  EXPECT_EQ(table.ValueText(table.channels()[1]), "-0.000");
  // The argument replaces the decimal point; tabs part the fields and each channel ends its line.
  EXPECT_EQ(table.AsText(","), "Load\t2,500\tkN\n8\t-0,000\t\n");

  // Only logged values: the value marked as not archived is passed over.
  table.SetLogValuesOnly(true);
  server->Deliver({8}, {3}, {30}, {0xE0});
  EXPECT_EQ(table.channels()[1].value, -0.0004);
  // An older value does not replace a newer one.
  server->Deliver({7}, {9}, {15}, {0xC0});
  EXPECT_EQ(table.channels()[0].value, 2.5);

  // The new interval reaches the server at once, without waiting for another channel to be added.
  table.SetFastRefresh(true);
  EXPECT_EQ(server->min_interval_ms, kNumericsFastIntervalMs);

  table.RequestConfigure(1);
  // Indexes count from 0, so 1 was channel 8. Row 5 does not exist and raises nothing, which
  // leaves the earlier request as the last one seen.
  table.RequestConfigure(5);
  EXPECT_EQ(events.seen.back(), "Configure 8");
}

TEST(NumericsModelTest, SettingsGoIntoTheHostsBagAndBack) {
  NumericsModel table;
  table.SetName("Numerics 2");
  table.SetDataInRows(false);
  table.SetShowDateTime(true);
  table.SetFastRefresh(true);
  table.SetDecimals(1);
  table.Font() = {"Arial", 16};
  ASSERT_TRUE(table.AddChannel(0x00000041));
  PropertyBag bag;
  table.SaveToBag(bag);

  NumericsModel loaded;
  loaded.LoadFromBag(bag);
  EXPECT_EQ(loaded.Name(), "Numerics 2");
  EXPECT_FALSE(loaded.DataInRows());
  EXPECT_TRUE(loaded.ShowDateTime());
  EXPECT_TRUE(loaded.FastRefresh());
  EXPECT_EQ(loaded.Decimals(), 1);
  EXPECT_EQ(loaded.Font().size, 16);
  ASSERT_EQ(loaded.channels().size(), 1u);

  NumericsModel mapped;
  // The same bag, but the id without a source part gets one: 0x41 becomes 0x0A000041.
  mapped.LoadFromBagMapped(bag, kUnknownBaseId, 0x0A000000);
  EXPECT_EQ(mapped.channels()[0].id, 0x0A000041);
}

}  // namespace
}  // namespace mv
