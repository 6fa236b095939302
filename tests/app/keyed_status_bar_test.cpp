// The keyed status bar on the offscreen platform: a menu or toolbar tip
// takes the place of the "INFO" panel for as long as it shows, also when
// the log-group panels change meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>

#include "app/main_window/keyed_status_bar.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class KeyedStatusBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  KeyedStatusBarTest() : bar_(new KeyedStatusBar(&window_)) {
    window_.setStatusBar(bar_);
    for (const char* key : {"INFO", "TIME", "ACT"}) bar_->AddPanel(key);
    window_.show();
  }

  QMainWindow window_;
  KeyedStatusBar* bar_;
};

TEST_F(KeyedStatusBarTest, TipHidesTheInfoPanelWhileGroupPanelsChange) {
  bar_->showMessage("Stop Logging");
  bar_->SetPanelText("INFO", "Stop logging on group #1");
  bar_->AddPanel("GRP0");
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar_->Panel("INFO")->isVisible()) << "the tip and the panel overlap";
  bar_->RemovePanel("GRP0");
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar_->Panel("INFO")->isVisible());

  bar_->clearMessage();
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar_->Panel("INFO")->isVisible());
  EXPECT_EQ(bar_->PanelText("INFO"), "Stop logging on group #1");
  EXPECT_TRUE(bar_->Panel("ACT")->isVisible());
}

}  // namespace
}  // namespace mv
