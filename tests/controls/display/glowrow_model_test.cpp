/*
 * Checks the rules of a row of LEDs without drawing it: index and count limits, how a value
 * becomes a bar length and a text, and which requests a user's action raises. The requests go
 * through the events pointer given to SetEvents, and RecordingEvents turns them into strings that
 * are compared in order. Options are then saved to a bag and read into a second model.
 */
#include <gtest/gtest.h>

#include "controls/display/glowrow_model.h"

namespace mv {
namespace {

struct RecordingEvents : GlowrowEvents {
  std::vector<std::string> calls;
  void ConfigureChannelRequest(int32_t id) override {
    calls.push_back("configure " + std::to_string(id));
  }
  void AddChannelRequest(int32_t id, int32_t* before) override {
    calls.push_back("add " + std::to_string(id) + " before " + std::to_string(*before));
  }
  void RemoveChannelRequest(int32_t id) override {
    calls.push_back("remove " + std::to_string(id));
  }
};

TEST(GlowrowModelTest, IndexedMembersCheckTheIndexAndTheCountKeepsLeds) {
  GlowrowModel row;
  EXPECT_EQ(row.SetLedCount(-1), E_INVALIDARG);
  EXPECT_EQ(row.SetLedCount(kMaxGlowrowLeds + 1), E_INVALIDARG);
  ASSERT_EQ(row.SetLedCount(2), S_OK);
  // LEDs count from 1, so with two of them both 0 and 3 are out of range.
  EXPECT_EQ(row.SetLedName(0, "x"), DISP_E_BADINDEX);
  EXPECT_EQ(row.SetLedValue(3, 1), DISP_E_BADINDEX);
  ASSERT_EQ(row.SetLedName(1, "Force"), S_OK);
  ASSERT_EQ(row.SetLedChannelID(2, 0x05000001), S_OK);
  // Shrinking to one LED throws away the second with its channel, so growing again gives a fresh
  // one with id -1. The first keeps its name throughout.
  ASSERT_EQ(row.SetLedCount(1), S_OK);
  ASSERT_EQ(row.SetLedCount(2), S_OK);
  EXPECT_EQ(row.Led(1).name, "Force");
  EXPECT_EQ(row.Led(2).channel_id, -1) << "a new LED starts empty";
}

TEST(GlowrowModelTest, TheBarFillsOnItsScaleAndTheValueShowsItsExponent) {
  GlowrowLed led{.minimum = -10, .maximum = 30};
  EXPECT_EQ(GlowrowModel::Fill(led), 0) << "no value yet";
  EXPECT_EQ(GlowrowModel::ValueText(led), "");
  led.has_value = true;
  led.value = 10;
  // The value lies 20 above the minimum on a scale 40 long: 20 / 40 = 0.5.
  EXPECT_DOUBLE_EQ(GlowrowModel::Fill(led), 0.5);
  // Beyond the maximum the bar stays full instead of growing past 1.
  led.value = 99;
  EXPECT_DOUBLE_EQ(GlowrowModel::Fill(led), 1);
  // The exponent is taken out of the number: 2500 / 10^3 = 2.5, then E3.
  led.value = 2500;
  led.exponent = 3;
  EXPECT_EQ(GlowrowModel::ValueText(led), "2.5E3");
  // An exponent this large is ignored and the plain value shown.
  led.exponent = 9999;
  EXPECT_EQ(GlowrowModel::ValueText(led), "2500");
  led.maximum = led.minimum;
  EXPECT_EQ(GlowrowModel::Fill(led), 0) << "no scale";
}

TEST(GlowrowModelTest, UserRequestsNameTheChannelsAndOptionsRoundTrip) {
  GlowrowModel row;
  RecordingEvents events;
  row.SetEvents(&events);
  ASSERT_EQ(row.SetLedCount(2), S_OK);
  ASSERT_EQ(row.SetLedChannelID(1, 11), S_OK);
  ASSERT_EQ(row.SetLedChannelID(2, 22), S_OK);
  row.RequestConfigure(2);
  row.RequestRemove(1);
  row.RequestAdd(33, 2);
  // There is no LED 0, so the new channel has no neighbour and before arrives as -1.
  row.RequestAdd(44, 0);
  // No LED 5 exists, so no event is raised and the list below has four entries.
  row.RequestRemove(5);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"configure 22", "remove 11",
                                                   "add 33 before 22", "add 44 before -1"}));

  row.SetShowValues(false);
  row.SetVertical(true);
  PropertyBag bag;
  row.SaveToBag(bag);
  GlowrowModel loaded;
  loaded.LoadFromBag(bag);
  EXPECT_FALSE(loaded.ShowValues());
  EXPECT_TRUE(loaded.Vertical());
  GlowrowModel defaults;
  defaults.LoadFromBag(PropertyBag());
  EXPECT_TRUE(defaults.ShowValues());
}

}  // namespace
}  // namespace mv
