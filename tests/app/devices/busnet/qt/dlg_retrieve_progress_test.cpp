// The module-configuration progress dialog on the offscreen platform.
#include "app/devices/busnet/qt/dlg_retrieve_gantner_settings_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/devices/busnet/egate_device.h"
#include "app/devices/busnet/gantner_device.h"
#include "app/document/document_context.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// The document context is shared between tests, so it is reset on both sides of each one. The
// clock is declared before the simulation because members are initialised in that order and the
// simulation is built from the clock.
class DlgRetrieveProgressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override { ResetDocumentContext(); }
  void TearDown() override { ResetDocumentContext(); }

  ManualClock clock_;
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
};

TEST_F(DlgRetrieveProgressTest, ShowsTheEGateTextAndClosesWhenAllAreDone) {
  auto egate = clsEGateDevice::Create(EGateCtrl::Create(simulation_), {});
  auto network = clsGantnerDevice::Create(GantnerIsmBridge::Create(simulation_), {});
  egate->RequestBusscan();
  network->RequestBusscan();
  DlgRetrieveGantnerSettingsProgress dialog({egate.get(), network.get()});
  EXPECT_EQ("Retrieving Device Configuration...", dialog.windowTitle().toStdString());
  EXPECT_EQ("Cancel", dialog.cancel_button()->text().toStdString());
  int ticks = 0;
  // exec() blocks in its own event loop, so time has to move from inside it. Each timer tick
  // advances the manual clock by 250 ms and polls the simulation. Without this the reads would not
  // go on and the dialog would not close by itself.
  QTimer clock_driver;
  QObject::connect(&clock_driver, &QTimer::timeout, [&] {
    ++ticks;
    // The picture is taken before the third step, at 500 ms of simulated time, while the dialog is
    // still open.
    if (ticks == 3) dialog.grab().save("busnet_retrieve_progress.png");
    clock_.AdvanceMillis(250);
    simulation_->Poll();
  });
  clock_driver.start(50);
  EXPECT_EQ(QDialog::Accepted, dialog.exec());
  EXPECT_FALSE(egate->IsGettingConfiguration());
  EXPECT_FALSE(network->IsGettingConfiguration());
  EXPECT_GT(dialog.bar()->value(), 0);
  EXPECT_EQ("Module 2 of 2", dialog.label()->text().toStdString());
}

TEST_F(DlgRetrieveProgressTest, CancelClosesWhileTheReadsGoOn) {
  auto network = clsGantnerDevice::Create(GantnerIsmBridge::Create(simulation_), {});
  network->RequestBusscan();
  DlgRetrieveGantnerSettingsProgress dialog({network.get()});
  // The click is queued and runs once exec() has started its loop. Nothing advances the clock
  // here, so the read is still pending when the dialog closes, and the last check shows that
  // Cancel did not stop it.
  QTimer::singleShot(0, dialog.cancel_button(), &QPushButton::click);
  EXPECT_EQ(QDialog::Rejected, dialog.exec());
  EXPECT_TRUE(network->IsGettingConfiguration());
}

}  // namespace
}  // namespace mv
