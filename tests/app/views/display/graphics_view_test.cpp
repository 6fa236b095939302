/*
 * Tests the graph view as the link between the graphics control, its window, the toolbar and the
 * host. Menu commands and toolbar clicks change the control; the control's events then lead the
 * view to update the toolbar, the window title and the document's changed mark. Show loads the
 * view, and a refresh before it has no effect. Records are stored from one fixture and loaded into
 * fresh ones to check restoring and identifier mapping.
 */
#include <gtest/gtest.h>

#include "app/shell/menu_receivers.h"

#include <map>

#include "app/shell/view_manager.h"
#include "app/views/display/graphics_view.h"
#include "tests/app/views/display/display_view_fakes.h"

namespace mv {
namespace {

// Keeps the last state of each button. An entry appears when the view sets it, so an empty map
// proves that the toolbar was not touched.
struct FakeToolbar : GraphicsToolbar {
  std::map<std::string, bool> pressed;
  std::map<std::string, bool> enabled;
  void SetPressed(const std::string& key, bool on) override { pressed[key] = on; }
  void SetEnabled(const std::string& key, bool on) override { enabled[key] = on; }
};

// Members are initialised in declaration order, so `view` must stay last: its initialiser takes
// the addresses of the others and reads `host`.
struct GraphFixture {
  FakeDisplayHost* host;
  GraphicsModel control;
  FakeDisplayWindow window;
  FakeToolbar toolbar;
  GraphicsView view{&control, &window, &toolbar, host};
  explicit GraphFixture(FakeDisplayHost* h) : host(h) {}
};

class GraphicsViewTest : public ::testing::Test {
 protected:
  FakeDisplayHost host;
  GraphFixture graph{&host};
  GraphicsView& view = graph.view;
  GraphicsModel& control = graph.control;
};

TEST_F(GraphicsViewTest, NewViewsGetUniqueNamesAndTheSecondOneItsOwnSize) {
  // The main window's creation: captions first, then the unique name, then
  // the first show (which loads the view).
  std::vector<std::unique_ptr<GraphFixture>> made;
  // The manager receives plain pointers to the views. They stay valid when the vector grows
  // because each fixture is allocated on its own, and the vector is declared first, so it outlives
  // the manager.
  ViewManager manager({[&](const std::string&) {
                         made.push_back(std::make_unique<GraphFixture>(&host));
                         return ViewCreation{&made.back()->view, false};
                       },
                       {}, {}, {}});
  host.inner = {12000, 7000};
  ASSERT_NE(manager.CreateNewForm(kGraphicsView), nullptr);
  // The fake host does not count views itself. At 2 it reports another graph, so the second view
  // is resized to 8460 × 5820 where the first was moved.
  host.views_of_type[kGraphicsView] = 2;  // the first and the one loading
  ASSERT_NE(manager.CreateNewForm(kGraphicsView), nullptr);
  EXPECT_EQ(made[0]->window.title, "Graph 1");
  EXPECT_EQ(made[1]->window.title, "Graph 2");
  EXPECT_EQ(made[0]->window.place, (TwipsRect{5960, 2710, 5960, 4210}));
  EXPECT_EQ(made[1]->window.place.width, 8460);
  EXPECT_EQ(made[1]->window.place.height, 5820);
  EXPECT_TRUE(made[1]->control.StartupFlag());
  EXPECT_EQ(manager.GetFormCaptions(kGraphicsView), "|Graph 1|Graph 2|");
}

TEST_F(GraphicsViewTest, ToolbarAndMenuFollowTheControl) {
  view.Show();
  view.SyncGraphicsToolbar();
  EXPECT_TRUE(graph.toolbar.enabled["AutoScaleX"]);
  EXPECT_TRUE(graph.toolbar.pressed["MovingX"]);
  EXPECT_TRUE(graph.toolbar.pressed["Grid"]);
  EXPECT_EQ(control.AxisSelect(), kAxisRightY) << "the last write leaves the right axis";

  ASSERT_TRUE(view.HandleMenuCommand("mnuGfxShowGrid_Click"));
  EXPECT_FALSE(control.ShowGrid());
  EXPECT_FALSE(graph.toolbar.pressed["Grid"]);
  view.ToolbarClick("AutoScaleLY");
  // AxisAutoscale answers for the selected axis, and updating the toolbar may leave the right axis
  // selected, so the left one is chosen before reading.
  control.SetAxisSelect(kAxisLeftY);
  EXPECT_FALSE(control.AxisAutoscale());
  EXPECT_FALSE(graph.toolbar.pressed["AutoScaleLY"]);
  // The control stores the opposite sense: connecting off means points only. The menu item is
  // therefore unchecked below.
  ASSERT_TRUE(view.HandleMenuCommand("mnuGfxConnectMeasurements_Click"));
  EXPECT_TRUE(control.PointsOnly());

  // Opening the menu copies the control's present state into the check marks. The left axis was
  // switched off above and the right one was not, so the two differ.
  ASSERT_TRUE(view.HandleMenuCommand("mnuGfx_Click"));
  EXPECT_FALSE(host.checked["mnuGfxShowGrid"]);
  EXPECT_FALSE(host.checked["mnuGfxLeftAutoscale"]);
  EXPECT_TRUE(host.checked["mnuGfxRightAutoscale"]);
  EXPECT_FALSE(host.checked["mnuGfxConnectMeasurements"]);
  EXPECT_TRUE(host.checked["mnuGfxMovingX"]);
  EXPECT_TRUE(host.enabled["mnuGfxExportVisible"]);

  // An archived range locks the time axis: its buttons and Export Visible
  // are disabled.
  view.SetTimeRange(1000, 2000, "", {});
  view.SyncGraphicsToolbar();
  EXPECT_FALSE(graph.toolbar.enabled["AutoScaleX"]);
  EXPECT_FALSE(graph.toolbar.enabled["MovingX"]);
  ASSERT_TRUE(view.HandleMenuCommand("mnuGfx_Click"));
  EXPECT_FALSE(host.enabled["mnuGfxExportVisible"]);

  // False tells the caller that the command is not one of this view's. An unknown toolbar key is
  // simply ignored.
  EXPECT_FALSE(view.HandleMenuCommand("mnuNumDataInRows_Click"));
  view.ToolbarClick("NoSuchButton");
}

TEST_F(GraphicsViewTest, ATimeRangeAddsChannelsOnlyToAnEmptyGraph) {
  // 11 and 12 are added, the second 12 is refused and ends the loop, so 13 is never tried and two
  // channels remain.
  view.SetTimeRange(1000, 2000, "Run 1", {11, 12, 12, 13});
  // The repeated 12 fails to add: the rest is skipped.
  ASSERT_EQ(control.GraphChannelCount(), 2);
  EXPECT_EQ(control.channels()[1].id, 12);
  EXPECT_TRUE(control.XAxisLocked());
  EXPECT_EQ(control.TitleText(), "Run 1");

  // The graph already has channels, so 21 and 22 are ignored, but the range and the title are
  // still replaced.
  view.SetTimeRange(3000, 4000, "Run 2", {21, 22});
  EXPECT_EQ(control.GraphChannelCount(), 2);
  EXPECT_EQ(control.VisibleTimeRange(), (std::pair<int64_t, int64_t>{3000, 4000}));
  EXPECT_EQ(control.TitleText(), "Run 2");
}

TEST_F(GraphicsViewTest, TheRecordRestoresTheViewAndMapsOldChannelIdentifiers) {
  control.SetName("Graph 4");
  // One identifier has top byte 0 and the other 6. For version 1.0 the first takes the source
  // mask, 0x41 with 0x0A000000 giving 0x0A000041, and the second already names a source and stays.
  // With base 0x0B000000 neither has that top byte, so both stay.
  ASSERT_TRUE(control.AddGraphChannel(0x00000041));
  ASSERT_TRUE(control.AddGraphChannel(0x06000001));
  PropertyBag bag;
  view.StoreProperties(bag);
  EXPECT_EQ(bag.Names()[0], "Section");
  EXPECT_EQ(bag.ReadProperty("Section").String().Text(), std::string("WindowGfxView"));

  struct Case {
    const char* version;
    int32_t base;
    int32_t first_id;
  } cases[] = {
      {"1.0", 0, 0x0A000041},         // no version: mapped from no source
      {"2.0", 0, 0x00000041},         // saved under source 0: as stored
      {"2.0", 0x0B000000, 0x00000041},  // another source: untouched
  };
  for (const Case& c : cases) {
    FakeDisplayHost loading;
    loading.version = c.version;
    loading.base_id = c.base;
    loading.mask = 0x0A000000;
    // A fresh control, window and toolbar for each case, so no channel of an earlier load is left
    // over.
    GraphFixture loaded(&loading);
    loaded.view.Show();
    loaded.view.LoadProperties(bag);
    EXPECT_EQ(loaded.window.title, "Graph 4");
    EXPECT_EQ(loaded.window.place, graph.window.place);
    ASSERT_EQ(loaded.control.GraphChannelCount(), 2);
    EXPECT_EQ(loaded.control.channels()[0].id, c.first_id) << c.version << " " << c.base;
    EXPECT_EQ(loaded.control.channels()[1].id, 0x06000001);
  }
}

TEST_F(GraphicsViewTest, ControlEventsReachTheDocument) {
  view.Show();
  // The control reports the grid change in both cases, but the document is marked only while one
  // is open.
  host.open = false;
  control.SetShowGrid(false);
  EXPECT_FALSE(host.changed);
  host.open = true;
  control.SetShowGrid(true);
  EXPECT_TRUE(host.changed);

  // Export Visible passes on the range the graph shows, here 500 to 900.
  view.SetTimeRange(500, 900, "", {});
  ASSERT_TRUE(view.HandleMenuCommand("mnuGfxExportVisible_Click"));
  ASSERT_EQ(host.exports.size(), 1u);
  EXPECT_EQ(host.exports[0].start, 500);
  EXPECT_EQ(host.exports[0].end, 900);
  EXPECT_EQ(host.exports[0].name, "");

  // The title text belongs to the graph itself; the name set below is what the window's caption
  // follows.
  view.SetGraphicsTitle("Manual log 3");
  EXPECT_EQ(control.TitleText(), "Manual log 3");
  control.SetName("Renamed");
  EXPECT_EQ(graph.window.title, "Renamed");
}

// The toolbar maps stay empty until Show has loaded the view, after which the same call fills
// them.
TEST_F(GraphicsViewTest, RefreshWaitsForTheLoad) {
  view.RefreshContents();
  EXPECT_TRUE(graph.toolbar.pressed.empty());
  view.Show();
  view.RefreshContents();
  EXPECT_FALSE(graph.toolbar.pressed.empty());
}

// Compares the view's own list of answered members with those forwarded to graph views. A member
// added to the forwarding but not to the view makes the result non-empty.
TEST(GraphicsViewMembersTest, AnswersEveryMemberItsKindIsForwarded) {
  const std::vector<std::string_view> answered = GraphicsView::AnsweredMembers();
  EXPECT_TRUE(MembersWithoutReceiver(kGraphicsView, answered).empty());
}

}  // namespace
}  // namespace mv
