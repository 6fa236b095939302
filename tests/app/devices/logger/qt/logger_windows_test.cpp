// The logger family's windows on the offscreen platform, over the
// simulated bus; each saves a screenshot into the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "app/devices/logger/qt/dlg_retrieve_datalog_data.h"
#include "app/devices/logger/qt/dlg_retrieve_settings_progress.h"
#include "app/devices/logger/qt/frm_device_type_dialog.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/shell/add_device.h"
#include "common/language.h"
#include "controls/core/property_frame_opener.h"
#include "controls/core/qt/property_frame.h"
#include "controls/logger/qt/bus_poll_timer.h"
#include "controls/logger/qt/logger_connection_page.h"
#include "tests/app/devices/logger/logger_fixture.h"
#include "tests/testing/test_application.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Drives real dialogs over the simulated bus. Modal windows block the call that opens them, so
// their handling is queued beforehand with OnNextModal, while the window that is not modal has its
// events pumped by the test.
class LoggerWindowsTest : public LoggerTest {
 protected:
  static void SetUpTestSuite() {
    // Qt widgets need an application object first. The pages are registered once for the whole
    // suite.
    TestApplication();
    RegisterLoggerPropertyPages();
  }
  void SetUp() override {
    // The base SetUp creates the bus, so the second port can be added only after it.
    LoggerTest::SetUp();
    bus_->AddPort(1, 2, "SIM2");
    clock_.Set(SystemClock::Instance().Now());
  }

  // Runs `act` on the modal window that opens next.
  static void OnNextModal(std::function<void(QWidget*)> act) {
    // The timer fires once an event loop runs, which here is the loop of the modal window.
    // OnNextModal must therefore be called before the call that opens the window. What `act`
    // captures by reference stays alive, since that call returns after the window has closed.
    QTimer::singleShot(0, [act] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      act(modal);
    });
  }
};

TEST_F(LoggerWindowsTest, AddLoggerDialogShowsThePortsAndClampsTheAddress) {
  FrmDeviceTypeDialog dialog(services_);
  auto* ports = dialog.findChild<QComboBox*>("cbCommo");
  auto* models = dialog.findChild<QComboBox*>("cbDeviceType");
  auto* retrieve = dialog.findChild<QPushButton*>("cmdRetrieve");
  auto* address = dialog.findChild<QLineEdit*>("txtAddress");
  ASSERT_TRUE(ports && models && retrieve && address);
  ASSERT_EQ(3, ports->count());
  EXPECT_EQ("Not connected", ports->itemText(0).toStdString());
  EXPECT_EQ("SIM1", ports->itemText(1).toStdString());
  EXPECT_EQ("SIM2", ports->itemText(2).toStdString());
  EXPECT_EQ(1, ports->currentIndex());
  EXPECT_TRUE(retrieve->isEnabled());
  EXPECT_EQ(-1, models->currentIndex());
  EXPECT_EQ("1", address->text().toStdString());
  EXPECT_EQ("Choose Device Type", dialog.windowTitle().toStdString());

  // One value below the range, one just above it, one that is no number and one far too large:
  // each falls back to 1. Together with the 255 accepted below, this fixes the range at 1 to 255.
  for (const char* typed : {"0", "256", "abc", "99999"}) {
    address->setText(typed);
    // setText does not emit editingFinished, so the test emits it to make the dialog check the
    // text.
    emit address->editingFinished();
    EXPECT_EQ("1", address->text().toStdString()) << typed;
  }
  address->setText("255");
  emit address->editingFinished();
  EXPECT_EQ("255", address->text().toStdString());
  EXPECT_EQ(255, dialog.logic().SelectedAddress);

  ports->setCurrentIndex(0);
  // Entry 0 is "Not connected", which leaves no device to retrieve a configuration from.
  EXPECT_FALSE(retrieve->isEnabled());
  models->setCurrentIndex(1);
  dialog.show();
  dialog.grab().save("add_logger_dialog.png");

  // OK with "Not connected": an unconnected Vantrel.
  dialog.findChild<QPushButton*>("OKButton")->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  ASSERT_NE(nullptr, dialog.logic().Device);
  EXPECT_EQ(0u, dialog.logic().Device->ConnectString().find("C-1_0_"));
}

// Insert > Add Korvin/Vantrel Device with "Get Configuration from
// Device": the device's cards and settings come in, the dialogs close and
// the main window's add command registers the logger.
TEST_F(LoggerWindowsTest, GetConfigurationAddsTheLoggerReadFromTheDevice) {
  // Keeps the bus polled from the event loop, so that the simulated device can answer while the
  // dialogs block this test.
  BusPollTimer poll(bus_, 10);
  add_dialog_ = [this](std::string* settings) {
    return ShowAddLoggerDialog(nullptr, services_, settings);
  };
  SettingsDeviceTables tables(document_.get());
  int changes = 0;
  AddDeviceCommands commands(&tables, [&] { ++changes; }, [] {});
  bool progress_seen = false;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<FrmDeviceTypeDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>("cbDeviceType")->setCurrentIndex(1);
    auto* address = dialog->findChild<QLineEdit*>("txtAddress");
    // Address 3 on SIM1 is the Vantrel that the fixture put on the bus.
    address->setText("3");
    emit address->editingFinished();
    // Has to be set before the click on cmdRetrieve, which is what brings up the progress window.
    dialog->SetProgressShown([&](DlgRetrieveSettingsProgress& progress) {
      progress_seen = true;
      // Taken on the next turn of the loop. With the progress window as context, the timer is
      // dropped if the window goes first.
      QTimer::singleShot(0, &progress, [&progress] {
        progress.grab().save("retrieve_settings_progress.png");
      });
      // Should the device never answer, the test fails instead of hanging.
      QTimer::singleShot(20000, &progress, [&progress] { progress.logic().Cancel(); });
    });
    dialog->findChild<QPushButton*>("cmdRetrieve")->click();
  });
  // Blocks until the dialogs have closed, so the checks below see the finished result.
  commands.AddLogger();
  EXPECT_TRUE(progress_seen);
  const LoggerPtr added = document_->asDevs("C1_1_3");
  ASSERT_NE(nullptr, added);
  auto* vantrel = dynamic_cast<clsVantrelDevice*>(added.get());
  ASSERT_NE(nullptr, vantrel);
  // The cards must match those SetUp placed in slots 1 and 3, which shows that they were read from
  // the device.
  EXPECT_EQ(kCardTX2B, vantrel->Slots(1)->card());
  EXPECT_EQ(kCardTX4V, vantrel->Slots(3)->card());
  EXPECT_EQ(1, changes);
  EXPECT_TRUE(vantrel->Connected());
}

TEST_F(LoggerWindowsTest, RetrievalWindowClosesWhenTheDataAreGone) {
  VantrelPtr logger = Selected(kVantrel);
  logger->ProcessDatalogSettingsEvent("0,2");
  // QPointer turns null when the window is deleted, which is how the end of this test notices the
  // closing.
  QPointer<DlgRetrieveDatalogData> window = ShowRetrieveDatalogData(nullptr, logger);
  // No event loop runs here, so the wait pumps events itself until the bar has moved.
  ASSERT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return window && window->findChild<QProgressBar*>("pgBar")->value() > 0;
      },
      std::chrono::seconds(20)));
  window->grab().save("retrieve_datalog_data.png");
  EXPECT_EQ("Retrieving measurement data...", window->windowTitle().toStdString());
  logger->ProcessDatalogSettingsEvent("0,0");
  EXPECT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        // Outside an event loop, processEvents leaves deferred deletions pending, so they are sent
        // explicitly; otherwise the pointer would never turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
      },
      std::chrono::seconds(20)));
}

// Property frames through the program's opener: the logger's frame moves
// it to another address, and the document files it under its new connect
// string; one frame edits two card channels at once.
TEST_F(LoggerWindowsTest, PropertyFramesOverTheLoggerAndSeveralChannels) {
  // The opener is shared by the whole program, so the test takes it out again at its end.
  SetPropertyFrameOpener([](const std::string& caption,
                            const std::vector<std::shared_ptr<ControlObject>>& objects) {
    return ShowPropertyFrame(nullptr, QString::fromStdString(caption), objects, kLanguageEnglish);
  });
  VantrelPtr logger = Selected(kVantrel);
  // Reads the cards from the device, which gives slot 1 the channels used further down.
  ASSERT_TRUE(logger->GetActualSlotConfiguration());
  document_->SetAsDevs(logger->ConnectString(), logger);
  OnNextModal([](QWidget* modal) {
    auto* frame = qobject_cast<PropertyFrame*>(modal);
    ASSERT_NE(frame, nullptr);
    auto* page = static_cast<LoggerConnectionPage*>(frame->Page(0));
    // The cast relies on page 0 of a logger's frame being the connection page.
    page->address()->setValue(9);
    frame->grab().save("logger_property_frame.png");
    frame->OkButton()->click();
  });
  logger->ShowPropertyFrame();
  // The move must not leave a second entry: the old string finds nothing and the new one finds the
  // same object.
  EXPECT_EQ(nullptr, document_->asDevs("C1_1_3"));
  EXPECT_EQ(logger, document_->asDevs("C1_1_9"));
  EXPECT_EQ(9, logger->Address());

  const ChannelPtr first = logger->Slots(1)->channels(1);
  const ChannelPtr second = logger->Slots(1)->channels(2);
  ASSERT_TRUE(first && second);
  OnNextModal([](QWidget* modal) {
    auto* frame = qobject_cast<PropertyFrame*>(modal);
    ASSERT_NE(frame, nullptr);
    // This field edits property 9, the id looked up in the simulated channels below.
    auto* range = static_cast<QDoubleSpinBox*>(frame->Page(0)->findChild<QWidget*>("field9"));
    ASSERT_NE(range, nullptr);
    range->setValue(2.5);
    frame->grab().save("card_channels_property_frame.png");
    frame->OkButton()->click();
  });
  // Called on one channel with both in the list, so that a single OK writes the value to the two
  // of them.
  second->ShowPropertyFrameMulti({first, second});
  SimLogger sim;
  // The simulated logger is now found at address 9, as it moved with the first frame. cards[0] is
  // slot 1, and its channels 0 and 1 are the first and second channel.
  ASSERT_TRUE(bus_->Inspect(BusKey{1, 1, 9}, &sim));
  ASSERT_EQ(2u, sim.cards[0].channels.size());
  const auto range_of = [&](int channel) {
    for (const auto& [dispid, value] : sim.cards[0].channels[channel].values) {
      if (dispid == 9) return value;
    }
    // An empty Variant differs from 2.5, so a value that was never written fails the check.
    return Variant();
  };
  EXPECT_EQ(Variant(2.5f), range_of(0));
  EXPECT_EQ(Variant(2.5f), range_of(1));
  SetPropertyFrameOpener({});
}

}  // namespace
}  // namespace mv
