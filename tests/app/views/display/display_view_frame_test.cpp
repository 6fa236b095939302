/*
 * Checks the rules that display views share for placing, naming, loading and closing. Placement,
 * unique names and the choice of the load rule are functions of their arguments, tested with
 * tables or single calls. DisplayViewFrame is tested over the fake window and host: the host's
 * answers steer closing, and a property bag carries the window's place from one frame to another.
 */
#include <gtest/gtest.h>

#include "app/views/display/display_view_frame.h"
#include "tests/app/views/display/display_view_fakes.h"

namespace mv {
namespace {

using Kind = ViewPlacement::Kind;

TEST(DisplayViewFrameTest, GraphViewsArePlacedByTheMainWindowsInnerSize) {
  // A first view moves to 5960, 2710 and takes the room left less 80: 12000 - 5960 - 80 = 5960
  // wide and 7000 - 2710 - 80 = 4210 high. The size stops growing at 8225 × 5680, reached exactly
  // at 14265 × 8470. One unit below 10340 in width or 6370 in height gives no placement. With
  // another view open the window is resized and not moved.
  const struct {
    bool another;
    TwipsSize inner;
    ViewPlacement expected;
  } cases[] = {
      {false, {12000, 7000}, {Kind::kMove, {5960, 2710, 5960, 4210}}},
      {false, {15000, 9000}, {Kind::kMove, {5960, 2710, 8225, 5680}}},
      {false, {14265, 8470}, {Kind::kMove, {5960, 2710, 8225, 5680}}},
      {false, {10340, 6370}, {Kind::kMove, {5960, 2710, 4300, 3580}}},
      {false, {10339, 9000}, {}},
      {false, {15000, 6369}, {}},
      {true, {15000, 9000}, {Kind::kResize, {0, 0, 8460, 5820}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GraphicsViewPlacement(c.another, c.inner), c.expected)
        << c.inner.width << " x " << c.inner.height;
  }
}

TEST(DisplayViewFrameTest, NumericViewsArePlacedByTheMainWindowsInnerHeight) {
  // The height follows the same sum, 5000 - 2710 - 80 = 2210, while the width stays 5800. At 3000
  // a height of 210 is still accepted; at 2999 the view is not placed.
  const struct {
    bool another;
    int height;
    ViewPlacement expected;
  } cases[] = {
      {false, 5000, {Kind::kMove, {80, 2710, 5800, 2210}}},
      {false, 6390, {Kind::kMove, {80, 2710, 5800, 3600}}},
      {false, 3000, {Kind::kMove, {80, 2710, 5800, 210}}},
      {false, 2999, {}},
      {true, 9000, {Kind::kResize, {0, 0, 5800, 3600}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumericViewPlacement(c.another, {9000, c.height}), c.expected) << c.height;
  }
}

TEST(DisplayViewFrameTest, AUniqueNameTakesTheFirstFreeNumber) {
  EXPECT_EQ(UniqueViewName("Graph", "|"), "Graph 1");
  // The names are enclosed in bars on both sides. 1 and 3 are taken, so the gap at 2 is used
  // before 4.
  EXPECT_EQ(UniqueViewName("Graph", "|Graph 1|Graph 3|"), "Graph 2");
  EXPECT_EQ(UniqueViewName("Graph", "|Graph 1|Graph 2|"), "Graph 3");
  // Only whole names count.
  EXPECT_EQ(UniqueViewName("Graph", "|My Graph 1|Graph 10|"), "Graph 1");
}

TEST(DisplayViewFrameTest, TheControlsPartIsReadByTheFilesVersionAndBase) {
  FakeDisplayHost host;
  host.mask = 0x0A000000;
  host.version = "1.0";
  host.base_id = 0x05000000;
  // Version 1.0 disregards the document's base: the rule carries -1 although the host reports
  // 0x05000000.
  ControlLoadRule rule = ChooseControlLoad(host);
  EXPECT_TRUE(rule.mapped);
  EXPECT_EQ(rule.base_id, -1);
  EXPECT_EQ(rule.source_mask, 0x0A000000);
  host.version = "2.0";
  host.base_id = 0;
  // From here the version is 2.0, where the base decides: 0 means no mapping, and another base is
  // passed on in the rule.
  EXPECT_FALSE(ChooseControlLoad(host).mapped);
  host.base_id = 0x05000000;
  rule = ChooseControlLoad(host);
  EXPECT_TRUE(rule.mapped);
  EXPECT_EQ(rule.base_id, 0x05000000);
}

TEST(DisplayViewFrameTest, OnlyTheUsersCloseAsksAndCancelKeepsTheView) {
  FakeDisplayHost host;
  FakeDisplayWindow window;
  DisplayViewFrame frame(&window, &host);
  frame.MarkLoaded();
  host.answer_ok = false;
  EXPECT_FALSE(frame.QueryClose(false));
  host.answer_ok = true;
  EXPECT_TRUE(frame.QueryClose(false));
  EXPECT_EQ(host.questions, 2);
  // The argument tells that the main window is closing. From here on the question count must stay
  // at 2, so this close, the embedded one and the one after SilentClose all pass without asking.
  EXPECT_TRUE(frame.QueryClose(true)) << "the main window closes";
  host.embedded = true;
  EXPECT_TRUE(frame.QueryClose(false));
  host.embedded = false;
  // Closes the window and also lets later close queries through unasked, even though the host is
  // no longer embedded.
  frame.SilentClose();
  EXPECT_EQ(window.closes, 1);
  EXPECT_TRUE(frame.QueryClose(false));
  EXPECT_EQ(host.questions, 2);
}

TEST(DisplayViewFrameTest, WindowKeysAreWrittenInOrderAndReadBack) {
  FakeDisplayHost host;
  FakeDisplayWindow window;
  DisplayViewFrame frame(&window, &host);
  PropertyBag bag;
  frame.StoreWindowKeys(bag, "WindowGfxView");
  EXPECT_EQ(bag.Names(),
            (std::vector<std::string>{"Section", "Left", "Top", "Width", "Height"}));
  // The size is an int in the window but is stored as a single-precision real.
  EXPECT_EQ(bag.ReadProperty("Width").vt(), VT_R4);

  window.state = kWindowMaximized;
  PropertyBag maximised;
  frame.StoreWindowKeys(maximised, "WindowGfxView");
  // For a maximised window the state is the second name, straight after Section.
  EXPECT_EQ(maximised.Names()[1], "WindowState");

  // Reading: a normal window moves to the stored place; a stored state is
  // set instead.
  FakeDisplayWindow other;
  DisplayViewFrame other_frame(&other, &host);
  other_frame.LoadWindowKeys(bag);
  EXPECT_EQ(other.place, (TwipsRect{100, 200, 3000, 2000}));
  FakeDisplayWindow third;
  DisplayViewFrame third_frame(&third, &host);
  third_frame.LoadWindowKeys(maximised);
  EXPECT_EQ(third.state, kWindowMaximized);
  // Restoring a state must not touch the geometry, so neither Move nor Resize may have been
  // called.
  EXPECT_TRUE(third.calls.empty());
}

}  // namespace
}  // namespace mv
