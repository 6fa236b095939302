/*
 * Runs a ViewManager against fake views and checks what it shows, forwards, stores and closes. The
 * fixture supplies the hooks: the first makes a FakeView in a list the fixture owns, and the
 * others only count changes, missing components and terminations. A test creates views through the
 * manager, calls it, and then compares the counters, the flags of the fakes or the shared journal
 * with what it expects.
 */
#include "app/shell/view_manager.h"

#include <gtest/gtest.h>

#include <list>

#include "tests/app/shell/shell_fakes.h"

namespace mv {
namespace {

class ViewManagerTest : public ::testing::Test {
 protected:
  ViewManagerTest()
      : manager_(ViewManager::Hooks{
            [this](const std::string& type) {
              // The flag is read when a view is created, so a test can set it after the fixture is
              // built. It affects the channel table alone.
              if (type == kChannelTableView && component_missing_) {
                return ViewCreation{nullptr, true};
              }
              // A list keeps its elements where they are as it grows, so pointers given out
              // earlier stay valid.
              views_.emplace_back(type, &manager_, &journal_);
              // The size already includes the new view, so captions start at "View 1".
              views_.back().caption = "View " + std::to_string(views_.size());
              return ViewCreation{&views_.back(), false};
            },
            [this] { ++changes_; }, [this] { ++missing_reports_; }, [this] { ++terminations_; }}) {}

  FakeView* New(const std::string& type) {
    // The creation hook makes nothing but FakeView objects, so the downcast holds; a null result
    // stays null.
    return static_cast<FakeView*>(manager_.CreateNewForm(type));
  }

  // Declared before the manager, so the views and the journal are still there while the manager is
  // destroyed.
  std::list<FakeView> views_;
  std::vector<std::string> journal_;
  ViewManager manager_;
  int changes_ = 0, missing_reports_ = 0, terminations_ = 0;
  bool component_missing_ = false;
};

TEST_F(ViewManagerTest, CreatingAViewShowsItAndMarksTheDocumentChanged) {
  FakeView* view = New(kLedView);
  ASSERT_NE(nullptr, view);
  EXPECT_TRUE(view->visible);
  EXPECT_EQ(1, changes_);
  EXPECT_EQ(nullptr, manager_.CreateNewForm("frmUnknown"));
  EXPECT_EQ(1, changes_);
  // The first view of a document comes up without counting as a change.
  EXPECT_NE(nullptr, manager_.CreateInitialForm(kDeviceTreeView));
  EXPECT_EQ(1, changes_);
}

TEST_F(ViewManagerTest, MissingComponentIsReportedAndPassedOn) {
  component_missing_ = true;
  bool missing = false;
  EXPECT_EQ(nullptr, manager_.CreateNewForm(kChannelTableView, &missing));
  EXPECT_TRUE(missing);
  EXPECT_EQ(1, missing_reports_);
  EXPECT_EQ(0, changes_);
}

TEST_F(ViewManagerTest, FindsViewsByTypeName) {
  FakeView* first = New(kGraphicsView);
  // One view of a type is not enough for HasForm here: it turns true with the second and false
  // again once CloseForm has taken one away.
  EXPECT_FALSE(manager_.HasForm(kGraphicsView));
  New(kGraphicsView);
  EXPECT_TRUE(manager_.HasForm(kGraphicsView));

  // A third numeric view learns the captions of the two before it.
  New(kNumericView);
  New(kNumericView);
  FakeView* third = New(kNumericView);
  // The two graphics views took captions 1 and 2, so the numeric ones are 3, 4 and 5.
  EXPECT_EQ("|View 3|View 4|", third->unique_names);

  // A hidden view is shown again instead of making a new one.
  first->visible = false;
  EXPECT_EQ(first, manager_.CreateOrActivateForm(kGraphicsView));
  EXPECT_TRUE(first->visible);
  // Two graphics and three numeric views: the activation added none.
  EXPECT_EQ(5u, manager_.views().size());

  manager_.CloseForm(kGraphicsView);
  EXPECT_TRUE(first->terminated);
  EXPECT_EQ(1, terminations_);
  EXPECT_FALSE(manager_.HasForm(kGraphicsView));
}

TEST_F(ViewManagerTest, CallsReachTheirViewsInLoadOrder) {
  New(kChannelTableView);
  New(kDeviceTreeView);
  New(kChannelTableView);
  manager_.UpdateValues(42);
  manager_.RefreshConnections();
  // Each channel table logs its own update and the tree logs none; the refresh is logged by the
  // tree alone.
  EXPECT_EQ((std::vector<std::string>{"frmChannelView.UpdateValues 42",
                                      "frmChannelView.UpdateValues 42",
                                      "frmOverview.RefreshConnection"}),
            journal_);
}

TEST_F(ViewManagerTest, RecordsFollowTheOrderTheViewsWereOpened) {
  New(kDeviceTreeView);
  New(kChannelTableView);
  FakeView* trips = New(kTripsView);
  trips->visible = false;  // hidden views are stored too
  const auto records = manager_.StoreViewRecords();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ((std::vector<std::string>{kDeviceTreeView, kChannelTableView, kTripsView}), SectionsOf(records));
}

TEST_F(ViewManagerTest, SilentCloseReachesEveryViewEvenAsTheyLeave) {
  New(kDeviceTreeView);
  New(kChannelTableView);
  New(kLedView);
  manager_.SilentCloseAll();
  EXPECT_TRUE(manager_.views().empty());
  // Each view must be ended exactly once although the collection shrinks during the closing.
  EXPECT_EQ(3, terminations_);
}

TEST_F(ViewManagerTest, MenuCommandsGoToTheActiveViewAndAreIgnoredWhereMissing) {
  FakeView* tree = New(kDeviceTreeView);
  tree->handles = "mnuChannelDelete_Click";
  EXPECT_FALSE(manager_.ForwardToActive("mnuChannelDelete_Click"));  // none active
  manager_.SetActive(tree);
  EXPECT_TRUE(manager_.ForwardToActive("mnuChannelDelete_Click"));
  EXPECT_FALSE(manager_.ForwardToActive("mnuGfxZoomIn_Click"));
  // A view that ends while active must not stay behind as the active one.
  tree->Terminate();
  EXPECT_EQ(nullptr, manager_.active());
}

}  // namespace
}  // namespace mv
