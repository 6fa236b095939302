/*
 * Runs a NumericView against a fake host and a fake window and checks what reaches them and the
 * NumericsModel behind the view. Menu tests show the view first, send commands by name and then
 * read the host's recorded state. The record test stores one view's properties in a bag and loads
 * them into a second view, whose host reports another file version and a channel mask.
 */
#include <gtest/gtest.h>

#include "app/shell/menu_receivers.h"

#include "app/views/display/numeric_view.h"
#include "tests/app/views/display/display_view_fakes.h"

namespace mv {
namespace {

class NumericViewTest : public ::testing::Test {
 protected:
  FakeDisplayHost host;
  NumericsModel control;
  FakeDisplayWindow window;
  // Declared last because it points at the three members above, which must be built before it and
  // destroyed after it.
  NumericView view{&control, &window, &host};
};

TEST_F(NumericViewTest, LoadingNamesPlacesAndSetsTheFont) {
  host.inner = {9000, 5000};
  view.SetUniqueName("|Numerics 1|");
  view.Show();
  EXPECT_EQ(window.title, "Numerics 2");
  // 2710 and 2210 add up to 4920, which is 80 short of the inner height 5000, the same 80 as the
  // first number.
  EXPECT_EQ(window.place, (TwipsRect{80, 2710, 5800, 2210}));
  EXPECT_EQ(control.Font().name, "Arial");
  EXPECT_EQ(control.Font().size, 16);
}

TEST_F(NumericViewTest, MenuFollowsAndTogglesTheControl) {
  view.Show();
  ASSERT_TRUE(view.HandleMenuCommand("mnuNumDataInRows_Click"));
  ASSERT_TRUE(view.HandleMenuCommand("mnuNumFastRefresh_Click"));
  // Sent after both toggles, so the marks read below reflect them.
  ASSERT_TRUE(view.HandleMenuCommand("mnuNumerics_Click"));
  EXPECT_FALSE(host.checked["mnuNumDataInRows"]);
  EXPECT_TRUE(host.checked["mnuNumFastRefresh"]);
  EXPECT_FALSE(host.checked["mnuNumShowDateTime"]);
  EXPECT_FALSE(host.checked["mnuNumShowLogValuesOnly"]);
  EXPECT_TRUE(host.changed);
  EXPECT_FALSE(view.HandleMenuCommand("mnuGfx_Click"));

  control.AddChannel(77);
  control.RequestConfigure(0);
  EXPECT_EQ(host.configured, (std::vector<int32_t>{77}));
}

TEST_F(NumericViewTest, TheRecordRestoresTheViewAndMapsOldChannelIdentifiers) {
  control.SetName("Numerics 5");
  ASSERT_TRUE(control.AddChannel(0x00000042));
  PropertyBag bag;
  view.StoreProperties(bag);
  EXPECT_EQ(bag.ReadProperty("Section").String().Text(), std::string("WindowNumView"));

  FakeDisplayHost old_file;
  old_file.version = "1.0";
  old_file.mask = 0x0A000000;
  NumericsModel loaded;
  FakeDisplayWindow loaded_window;
  NumericView loaded_view(&loaded, &loaded_window, &old_file);
  loaded_view.Show();
  loaded_view.LoadProperties(bag);
  EXPECT_EQ(loaded_window.title, "Numerics 5");
  ASSERT_EQ(loaded.channels().size(), 1u);
  // The stored 0x00000042 has an empty top byte; the host's mask 0x0A000000 fills it.
  EXPECT_EQ(loaded.channels()[0].id, 0x0A000042);
}

TEST(NumericViewMembersTest, AnswersEveryMemberItsKindIsForwarded) {
  const std::vector<std::string_view> answered = NumericView::AnsweredMembers();
  EXPECT_TRUE(MembersWithoutReceiver(kNumericView, answered).empty());
}

}  // namespace
}  // namespace mv
