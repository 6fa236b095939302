/*
 * Drives a trips view against fakes: a server that reports no channels, a launcher that starts
 * nothing, a window that can hide, and a host that records menu checks and the changed mark. A
 * hosted set creates the control, wraps it in its dispatch object and hands raw pointers to the
 * view. The tests then change the control and read the effect from the window, or send menu
 * commands to the view and read the effect from the control. Stored properties travel through a
 * bag from one hosted set to fresh ones, which shows what a load restores.
 */
#include <gtest/gtest.h>

#include "app/shell/view_kinds.h"
#include "app/views/display/trips_view.h"
#include "tests/app/views/display/display_view_fakes.h"

namespace mv {
namespace {

// A data-sharing server without channels.
class NoChannelsServer final : public TripsServer {
 public:
  HRESULT RegisterSinkType(int32_t, int64_t, TripsServerEvents*) override { return S_OK; }
  HRESULT UnregisterSink() override { return S_OK; }
  HRESULT ChannelCount(int32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    ids->clear();
    return S_OK;
  }
  HRESULT GetChannelInformation(int32_t, ServerChannelInfo*, bool* found) override {
    *found = false;
    return S_OK;
  }
  HRESULT GetTripInformation(int32_t, ServerTripInfo*, bool* found) override {
    *found = false;
    return S_OK;
  }
  HRESULT GetTripList(std::vector<ServerTrip>* trips) override {
    trips->clear();
    return S_OK;
  }
};

// Starts nothing.
class NoLauncher final : public ProgramLauncher {
 public:
  bool Launch(const std::string&, const std::vector<std::string>&, std::string*) override {
    return false;
  }
};

// The close rule can only be observed if Hide really drops the shown flag of the fake window.
struct HidingWindow : FakeDisplayWindow {
  void Hide() override { shown = false; }
};

// One trips view with its control and window.
struct HostedTrips {
  explicit HostedTrips(FakeDisplayHost* host, ProgramLauncher* launcher) {
    VxTripsEnvironment environment;
    environment.launcher = launcher;
    std::unique_ptr<VX_Trips> made;
    EXPECT_EQ(VX_Trips::Create(std::make_unique<NoChannelsServer>(), environment, &made), S_OK);
    object = std::make_shared<VxTripsDispatch>(std::move(made));
    view = std::make_unique<TripsView>(object.get(), &window, host);
    window.Show();
  }
  VX_Trips& control() { return object->control(); }

  // The order of these members matters: the view receives raw pointers to the other two, and
  // members are destroyed in reverse, so the view goes first while object and window still exist.
  HidingWindow window;
  std::shared_ptr<VxTripsDispatch> object;
  std::unique_ptr<TripsView> view;
};

class TripsViewTest : public ::testing::Test {
 protected:
  VX_Trips& control() { return trips.control(); }

  NoLauncher launcher;
  FakeDisplayHost host;
  // Takes the addresses of host and launcher, so both must be declared above it. The two members
  // below are shortcuts into this one and must follow it.
  HostedTrips trips{&host, &launcher};
  HidingWindow& window = trips.window;
  TripsView* view = trips.view.get();
};

TEST_F(TripsViewTest, TheTitleFollowsTheControlsName) {
  EXPECT_EQ(window.title, control().Name());
  control().SetName("Overload watch");
  EXPECT_EQ(window.title, "Overload watch");
  EXPECT_EQ(view->Caption(), "Overload watch");
}

// The close rule: hidden while the control may still start a program;
// SilentClose and the main window close it for good.
TEST_F(TripsViewTest, ItHidesInsteadOfClosingWhileTheControlCannotClose) {
  // No external program is set yet, so the view may close at once.
  EXPECT_TRUE(view->QueryClose(false));
  control().SetExternalApplication("notify-operator");
  EXPECT_FALSE(view->QueryClose(false));
  EXPECT_FALSE(view->Visible()) << "hidden, still loaded";
  EXPECT_TRUE(view->QueryClose(true)) << "the main window closes it";
  view->SilentClose();
  EXPECT_EQ(window.closes, 1);
  EXPECT_TRUE(view->QueryClose(false));
}

TEST_F(TripsViewTest, AHiddenViewIsStoredVisibleAndAStoredFalseHidesIt) {
  // The execute flag alone, with no program name set, is enough to make QueryClose refuse. The
  // refusal also hides the view, which is the state the bag is written from.
  control().SetExecuteExternal(true);
  ASSERT_FALSE(view->QueryClose(false));
  control().SetName("Hidden trips");
  control().SetHideTripless(true);
  window.place = {30, 40, 5000, 3000};
  PropertyBag bag;
  view->StoreProperties(bag);
  EXPECT_EQ(bag.ReadProperty("Section").String().Text(), std::string("WindowSharedTripsView"));
  bool visible = false;
  ASSERT_EQ(bag.ReadProperty("Visible").ToBool(&visible), S_OK);
  EXPECT_TRUE(visible);
  const std::vector<std::string> names = bag.Names();
  ASSERT_GT(names.size(), 6u);
  EXPECT_EQ(names[5], "Visible") << "right after the window keys";

  HostedTrips restored(&host, &launcher);
  restored.window.shown = true;
  restored.view->LoadProperties(bag);
  EXPECT_TRUE(restored.view->Visible());
  EXPECT_EQ(restored.window.title, "Hidden trips");
  EXPECT_TRUE(restored.control().HideTripless());
  EXPECT_TRUE(restored.control().ExecuteExternal());
  EXPECT_EQ(restored.window.place, (TwipsRect{30, 40, 5000, 3000}));

  // Overwrites the stored true in the same bag, so the next load differs from the last one in this
  // value alone.
  ASSERT_EQ(bag.WriteProperty("Visible", Variant(false)), S_OK);
  HostedTrips hidden(&host, &launcher);
  hidden.view->LoadProperties(bag);
  EXPECT_FALSE(hidden.view->Visible());
}

TEST_F(TripsViewTest, TheTripsMenuFollowsAndTogglesTheControl) {
  for (std::string_view member : TripsView::AnsweredMembers()) {
    EXPECT_TRUE(AnswersMember(kTripsView, member)) << member;
  }
  // Cleared first so that the mark found below must come from this command.
  host.changed = false;
  ASSERT_TRUE(view->HandleMenuCommand("mnuTripsHideWithout_Click"));
  EXPECT_TRUE(control().HideTripless());
  EXPECT_TRUE(host.changed) << "ConfigChange marks the document";
  ASSERT_TRUE(view->HandleMenuCommand("mnuTripsShowAsHistory_Click"));
  // Opening the menu is what writes the check marks to the host, so it has to come after both
  // toggles.
  ASSERT_TRUE(view->HandleMenuCommand("mnuTrips_Click"));
  EXPECT_TRUE(host.checked["mnuTripsHideWithout"]);
  EXPECT_TRUE(host.checked["mnuTripsShowAsHistory"]);
  EXPECT_FALSE(host.checked["mnuTripsLogActive"]);
  EXPECT_FALSE(view->HandleMenuCommand("mnuGfx_Click"));

  // Without an open document a change marks nothing.
  host.open = false;
  host.changed = false;
  // The control still takes the new setting; what is missing is the mark on the host.
  ASSERT_TRUE(view->HandleMenuCommand("mnuTripsLogActive_Click"));
  EXPECT_TRUE(control().LogActive());
  EXPECT_FALSE(host.changed);
}

}  // namespace
}  // namespace mv
