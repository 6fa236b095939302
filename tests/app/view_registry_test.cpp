// The view kinds' makers: a registered kind makes its own view in the main
// window, every other kind a placeholder.
#include "app/main_window/view_registry.h"

#include <gtest/gtest.h>

#include <QMdiArea>

#include <memory>

#include "app/main_window/frm_main.h"
#include "app/main_window/placeholder_view.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// A trips view that only counts its refreshes.
class CountingView final : public PlaceholderView {
 public:
  using PlaceholderView::PlaceholderView;
  // Replaces the placeholder's own refresh, so the count shows that the call reached the view the
  // maker returned.
  void RefreshContents() override { ++refreshes; }
  int refreshes = 0;
};

class ViewRegistryTest : public ::testing::Test {
 protected:
  // Qt needs an application object before any widget exists, and the fixture holds the main window
  // as a member.
  static void SetUpTestSuite() { TestApplication(); }

  ViewRegistryTest() : settings_(home_) {
    // Made in the constructor body, when the window and the other members it points to already
    // exist.
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_, &settings_, &hub_, &window_));
    // The registry is handed over before the form is attached, so that it is in place when the
    // first view is asked for.
    window_.SetViews(&views_);
    window_.Attach(form_.get(), 0);
  }

  ScopedTempDir home_dir_{"vr"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  ViewRegistry views_;
  std::unique_ptr<MainForm> form_;
  FrmMain window_;
};

TEST_F(ViewRegistryTest, ARegisteredKindMakesItsViewAndOthersArePlaceholders) {
  // A type name that is no known kind is refused and leaves no entry behind.
  EXPECT_FALSE(views_.Register("frmNoSuchView", [](const ViewPlace&) { return nullptr; }));
  EXPECT_FALSE(views_.Has("frmNoSuchView"));
  CountingView* made = nullptr;
  ASSERT_TRUE(views_.Register(kTripsView, [&made](const ViewPlace& place) {
    EXPECT_NE(nullptr, place.window);
    made = new CountingView(kTripsView, place.manager, place.area);
    return made;
  }));
  // A maker that cannot make its view now leaves a placeholder.
  ASSERT_TRUE(views_.Register(kLedView, [](const ViewPlace&) { return nullptr; }));

  DocumentView* trips = form_->CreateNewForm(kTripsView);
  ASSERT_NE(nullptr, trips);
  // The very object from the maker must come back, not a wrapper or a placeholder.
  EXPECT_EQ(made, trips);
  form_->views().RefreshAllContents();
  EXPECT_EQ(1, made->refreshes);

  DocumentView* leds = form_->CreateNewForm(kLedView);
  ASSERT_NE(nullptr, leds);
  EXPECT_NE(nullptr, dynamic_cast<PlaceholderView*>(leds));
  // CountingView is itself a PlaceholderView, so the check above would accept it too; this one
  // rules it out.
  EXPECT_EQ(nullptr, dynamic_cast<CountingView*>(leds));
  // Closes the views while the form and the window are both still alive.
  form_->views().SilentCloseAll();
}

}  // namespace
}  // namespace mv
