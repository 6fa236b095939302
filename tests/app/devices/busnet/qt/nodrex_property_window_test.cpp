// The bus network's property window on the offscreen platform.
#include "app/devices/busnet/qt/nodrex_property_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QApplication>
#include <QDialog>

#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Declaration order matters: the clock is needed to build the simulation, and the simulation to
// build the control.
class NodrexPropertyWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  ManualClock clock_;
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
  std::shared_ptr<NodrexCtrl> control_ = NodrexCtrl::Create(simulation_);
};

TEST_F(NodrexPropertyWindowTest, ScanEditAndApplyInOneBatch) {
  NodrexPropertyWindow window(*control_, "Tenrix Network", "");
  EXPECT_EQ(0, window.table()->rowCount());
  window.scan_button()->click();
  ASSERT_EQ(10, window.table()->rowCount());
  EXPECT_EQ("A1.0", window.table()->item(0, 0)->text().toStdString());
  window.table()->item(0, 1)->setText("Left\nbeam");
  // Column 2 holds a check box and column 3 a spin box. The static casts do not verify this, so a
  // changed column order in the window must be followed here.
  static_cast<QCheckBox*>(window.table()->cellWidget(1, 2))->setChecked(false);
  static_cast<QSpinBox*>(window.table()->cellWidget(0, 3))->setValue(250);
  window.grab().save("busnet_nodrex_window.png");
  window.Apply();
  EXPECT_EQ("Left beam", control_->State(0, 1, 0).name);
  EXPECT_EQ(250, control_->State(0, 1, 0).interval_ms);
  EXPECT_FALSE(control_->State(0, 1, 1).active);
  // Three edits on two channels go out as one batch, because Apply collects them.
  EXPECT_EQ(1, control_->BatchesSent());
}

TEST_F(NodrexPropertyWindowTest, ListedChannelsOnlyAndCancelAnswersCancelled) {
  control_->ScanBus();
  // The list is made of port, node and channel triples. Three are given, but 0,7,7 gets no row,
  // which leaves two. With a list the scan button is disabled.
  NodrexPropertyWindow window(*control_, "net", "0,1,2,1,0,1,0,7,7");
  EXPECT_EQ(2, window.table()->rowCount());
  EXPECT_FALSE(window.scan_button()->isEnabled());

  control_->SetPropertyWindow(MakeNodrexPropertyWindow(nullptr));
  // ShowPropertyWindow does not return until its dialog closes, so the rejection is queued
  // beforehand. The dialog is made inside the control's window function, so it has to be searched
  // for among the visible top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
        dialog->reject();
      }
    }
  });
  control_->ShowPropertyWindow("net", "");
  EXPECT_TRUE(control_->Cancelled());
}

}  // namespace
}  // namespace mv
