// The main window on the offscreen platform, its questions answered by a
// script.
#include "app/main_window/frm_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <memory>

#include "app/main_window/placeholder_view.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class FrmMainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestApplication();
  }

  FrmMainTest() : settings_(home_) {
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_, &settings_, &hub_, &window_));
    // The link runs both ways: the form was made with the window's address, so the window can
    // receive the form only after that.
    window_.Attach(form_.get(), 0);
    window_.show();
  }

  int Views() const { return static_cast<int>(window_.mdi_area()->subWindowList().size()); }

  ScopedTempDir home_dir_{"fm"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  // The logic outlives the window and its views.
  std::unique_ptr<MainForm> form_;
  FrmMain window_;
};

TEST_F(FrmMainTest, FileCommandsDriveTheWindow) {
  EXPECT_EQ("Tessavo 7400", window_.windowTitle().toStdString());
  EXPECT_FALSE(window_.action("mnuFileSave")->isVisible());

  // File > New, named at once.
  prompter_.files = {home_ + "/name.tvs"};
  // The prompter must hold the file name before the trigger, because New asks for it while the
  // action runs.
  window_.action("mnuFileNew")->trigger();
  EXPECT_EQ("Tessavo 7400 - name.tvs", window_.windowTitle().toStdString());
  EXPECT_EQ(2, Views());
  EXPECT_TRUE(window_.action("mnuFileSave")->isVisible());
  EXPECT_TRUE(window_.action("mnuFileMRU1")->isVisible());
  EXPECT_EQ(home_ + "/name.tvs", window_.action("mnuFileMRU1")->text().toStdString());
  window_.grab().save(QString::fromStdString(home_ + "/../tessavo_main_window.png"));

  // A new view marks the document changed; Close asks, No drops the change.
  ASSERT_NE(nullptr, form_->CreateNewForm(kGraphicsView));
  EXPECT_EQ(3, Views());
  EXPECT_TRUE(document_.changed);
  prompter_.answers = {Answer::kNo};
  window_.action("mnuFileClose")->trigger();
  // Choosing a name for New does not count as a question; the one entry comes from Close.
  EXPECT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ(0, Views());
  EXPECT_FALSE(window_.action("mnuFileSave")->isVisible());
  EXPECT_EQ("Tessavo 7400", window_.windowTitle().toStdString());
  EXPECT_FALSE(hub_.connected);
}

TEST_F(FrmMainTest, ClosingTheLastViewWindowClosesTheDocument) {
  ASSERT_TRUE(form_->LoadFile(home_ + "/a.tvs", false));
  ASSERT_EQ(2, Views());
  // With one of the two views left the document stays open. The list is read again for the next
  // close, when the remaining window is at index 0.
  window_.mdi_area()->subWindowList()[1]->close();
  EXPECT_TRUE(form_->document_open());
  window_.mdi_area()->subWindowList()[0]->close();
  EXPECT_FALSE(form_->document_open());
}

TEST_F(FrmMainTest, ViewRecordsRestoreInOrder) {
  ASSERT_TRUE(form_->LoadFile(home_ + "/a.tvs", false));
  form_->CreateNewForm(kLedView);
  const auto records = form_->SaveSettingsToFile();
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ((std::vector<std::string>{"WindowDeviceView", "WindowChannelView", "WindowLEDs"}),
            SectionsOf(records));

  // A stored placement comes back with the record.
  PropertyBag moved;
  ASSERT_EQ(S_OK, moved.SetContents(records[2]));
  (void)moved.WriteProperty("Left", Variant(int32_t{150}));
  (void)moved.WriteProperty("Top", Variant(int32_t{300}));
  DocumentView* leds = form_->CreateOrActivateForm(kLedView);
  leds->LoadProperties(moved);
  PropertyBag again;
  leds->StoreProperties(again);
  // The bag `again` starts empty, so 150 and 300 can only come from the view, which took them from
  // `moved`. They were written as int32 and are read back as floats.
  EXPECT_EQ(150.0f, again.ReadProperty("Left").R4());
  EXPECT_EQ(300.0f, again.ReadProperty("Top").R4());
}

TEST_F(FrmMainTest, ClosingTheWindowStoresItsPlacementAndLeavesTheServer) {
  ASSERT_TRUE(form_->LoadFile(home_ + "/a.tvs", false));
  window_.setGeometry(40, 60, 640, 480);
  EXPECT_TRUE(window_.close());
  EXPECT_FALSE(hub_.connected);
  // Placement is stored as text in twips, so a left edge at 40 pixels is compared as 40 times
  // kTwipsPerPixel.
  EXPECT_EQ(std::to_string(40 * kTwipsPerPixel),
            settings_.GetSetting("Tessavo 7400", "Settings", "MainLeft"));
  EXPECT_EQ(std::to_string(480 * kTwipsPerPixel),
            settings_.GetSetting("Tessavo 7400", "Settings", "MainHeight"));
}

}  // namespace
}  // namespace mv
