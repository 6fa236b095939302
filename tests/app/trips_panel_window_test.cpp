// The trips view and the control panel of the other measurement program in
// the main window on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include <fstream>
#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/display/frm_qvnt_control.h"
#include "app/views/display/frm_shared_trips.h"
#include "common/string_table.h"
#include "controls/quovex/simulated_quovex.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/view_window_fixture.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Two channels with trips.
class TwoChannelServer final : public TripsServer {
 public:
  // Accepts the sink without keeping it, so this server never sends an event.
  HRESULT RegisterSinkType(int32_t, int64_t, TripsServerEvents*) override { return S_OK; }
  HRESULT UnregisterSink() override { return S_OK; }
  HRESULT ChannelCount(int32_t* count) override {
    *count = 2;
    return S_OK;
  }
  HRESULT GetChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    *ids = {0x01000001, 0x01000002};
    return S_OK;
  }
  // An unknown id also returns S_OK; only `found` tells the caller that nothing was filled in.
  HRESULT GetChannelInformation(int32_t id, ServerChannelInfo* info, bool* found) override {
    *found = id == 0x01000001 || id == 0x01000002;
    if (*found) *info = {id == 0x01000001 ? "Deck force" : "Pier strain", "", "kN", 0};
    return S_OK;
  }
  HRESULT GetTripInformation(int32_t id, ServerTripInfo* info, bool* found) override {
    *found = id == 0x01000001 || id == 0x01000002;
    *info = {};
    // The info was cleared just before, so the slots after the first stay empty. Both channels
    // have the same trip at level 40, but it is active on the first channel only.
    info->types[0] = 1;
    info->names[0] = "High";
    info->levels[0] = 40;
    info->active[0] = id == 0x01000001;
    return S_OK;
  }
  HRESULT GetTripList(std::vector<ServerTrip>* trips) override {
    trips->clear();
    return S_OK;
  }
};

class NoLauncher final : public ProgramLauncher {
 public:
  // Refuses every launch and leaves the error text untouched, so a trip cannot start a real
  // program from a test.
  bool Launch(const std::string&, const std::vector<std::string>&, std::string*) override {
    return false;
  }
};

// Opens a main window whose trips view talks to TwoChannelServer and whose control panel talks to
// a simulated program. Both makers are registered before Open().
class TripsPanelWindowTest : public ViewWindowTest {
 protected:
  TripsPanelWindowTest() : ViewWindowTest("trips") {
    views_.Register(kTripsView,
                    TripsViewMaker([](std::string*) { return std::make_unique<TwoChannelServer>(); },
                                   [this] {
                                     // Built when the maker asks for it, with a pointer to the
                                     // fixture's launcher rather than a copy.
                                     VxTripsEnvironment environment;
                                     environment.launcher = &launcher_;
                                     environment.data_dir = home_;
                                     return environment;
                                   }));
    views_.Register(kControlPanelView, ControlPanelViewMaker(SimulatedQuovexFactory(program_)));
    Open("trips.tvs", 1000, 700);
  }
  // The views use the launcher: the window closes before it goes.
  ~TripsPanelWindowTest() override { CloseWindow(); }

  NoLauncher launcher_;
  // Shared with the factory given to the control panel, so a test can look at the state the
  // panel's buttons have changed.
  std::shared_ptr<SimulatedQuovexProgram> program_ = std::make_shared<SimulatedQuovexProgram>();
};

TEST_F(TripsPanelWindowTest, ATripsViewHidesWhileItsControlMustStayAndTheViewMenuBringsItBack) {
  window_.action("mnuViewTrips")->trigger();
  FrmSharedTrips* trips = Find<FrmSharedTrips>();
  ASSERT_NE(trips, nullptr);
  // Activating the child window brings up the menu of its kind: the trips menu shows and the
  // graphics menu does not.
  window_.mdi_area()->setActiveSubWindow(trips->sub_window());
  EXPECT_TRUE(window_.action("mnuTrips")->isVisible());
  EXPECT_FALSE(window_.action("mnuGfx")->isVisible());
  EXPECT_EQ(trips->sub_window()->windowTitle().toStdString(), trips->control().control().Name());
  window_.action("mnuTripsHideWithout")->trigger();
  EXPECT_TRUE(trips->control().control().HideTripless());
  // The title must follow a new name at once, without reopening the view.
  trips->control().control().SetName("Bridge trips");
  EXPECT_EQ(trips->sub_window()->windowTitle(), "Bridge trips");
  trips->sub_window()->resize(480, 200);
  ASSERT_TRUE(trips->sub_window()->grab().save(QDir::current().filePath("trips_view.png")));

  // With an external application set, the control has to stay loaded, so the close that follows
  // only hides the view.
  trips->control().control().SetExternalApplication("notify-operator");
  trips->sub_window()->close();
  // The same pointer shows that the view was kept, not closed and made anew.
  ASSERT_EQ(Find<FrmSharedTrips>(), trips) << "still loaded";
  EXPECT_FALSE(trips->trips_view().Visible());
  // Emitted by hand in place of a user opening the menu; the check mark must then show that the
  // view is hidden.
  emit window_.menu("mnuView")->aboutToShow();
  EXPECT_FALSE(window_.action("mnuViewTrips")->isChecked());
  // With a hidden view present, the command shows that view again instead of creating a second
  // one.
  window_.action("mnuViewTrips")->trigger();
  EXPECT_EQ(Find<FrmSharedTrips>(), trips);
  EXPECT_TRUE(trips->trips_view().Visible());

  // Closing the configuration closes it for good.
  prompter_.answers = {Answer::kNo};
  window_.action("mnuFileClose")->trigger();
  // Delivers pending deleteLater() deletions now, as the test does not return to an event loop
  // before it looks for the view.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Find<FrmSharedTrips>(), nullptr);
}

TEST_F(TripsPanelWindowTest, TheControlPanelDrivesTheSimulatedProgram) {
  const std::string path = home_ + "/rig.set";
  // Two M lines and two B lines, matching the two entries expected in each list below. The
  // temporary stream closes at the end of the statement, so the file is complete before the panel
  // loads it.
  std::ofstream(path) << "M 12 Deck\nM 4 Cables\nB 3 Piers\nB 8 Towers\n";
  window_.action("mnuViewQVNT")->trigger();
  FrmQVNTControl* panel = Find<FrmQVNTControl>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->sub_window()->windowTitle(), "Quovex NT Control");
  EXPECT_EQ(panel->poll_timer().interval(), 300);
  // Opening the panel must not start the program; that is left to the load button.
  EXPECT_EQ(program_->starts, 0);

  panel->panel_view().SetSettingsPath(path);
  panel->button("cmdLoad")->click();
  ASSERT_TRUE(program_->running);
  // Polls directly instead of waiting for the 300 ms timer, which keeps the test independent of
  // timing.
  panel->panel_view().PollGroups();
  auto* groups = panel->findChild<QListWidget*>("lstMeasGroups");
  ASSERT_EQ(groups->count(), 2);
  groups->setCurrentRow(0);
  panel->button("cmdStartMeas")->click();
  panel->panel_view().PollGroups();
  EXPECT_TRUE(program_->measurement_groups[0].running);
  auto* balance = panel->findChild<QListWidget*>("lstBalGroups");
  ASSERT_EQ(balance->count(), 2);
  // Row 1 is the line "B 8 Towers", so the zero command must carry the group number 8 and not the
  // row number.
  balance->setCurrentRow(1);
  panel->button("cmdZero")->click();
  ASSERT_EQ(program_->balances.size(), 1u);
  EXPECT_EQ(program_->balances[0].group, 8);
  panel->sub_window()->resize(520, 380);
  ASSERT_TRUE(panel->sub_window()->grab().save(QDir::current().filePath("control_panel.png")));

  // Closing the view ends the program.
  panel->sub_window()->close();
  // The panel has to be really deleted before the checks, since the program must have stopped with
  // it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Find<FrmQVNTControl>(), nullptr);
  EXPECT_FALSE(program_->running);
}

// Opened in each language at the size it opens with, every button, box and
// label of the panel shows its whole text.
TEST_F(TripsPanelWindowTest, TheControlPanelShowsItsTextsWholeInEveryLanguage) {
  // The offset lies in the shared Program() object, so the value found here is put back after the
  // loop.
  const int kept = Program().lang_offset;
  for (const int offset : kLanguageOffsets) {
    // Set before the panel opens, because each round checks a newly made panel in that language.
    Program().lang_offset = offset;
    window_.action("mnuViewQVNT")->trigger();
    FrmQVNTControl* panel = Find<FrmQVNTControl>();
    ASSERT_NE(panel, nullptr) << offset;
    // Lets the pending layout and show events run, so the widths measured below are the final
    // ones.
    QApplication::processEvents();
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
      // The size hint is the width Qt wants for the whole text; a narrower button could cut it
      // off.
      EXPECT_GE(button->width(), button->sizeHint().width())
          << offset << " " << button->text().toStdString();
    }
    for (QLabel* label : panel->findChildren<QLabel*>()) {
      EXPECT_GE(label->width(), label->sizeHint().width())
          << offset << " " << label->text().toStdString();
    }
    if (offset == kLangOffsetGerman) {
      ASSERT_TRUE(panel->sub_window()->grab().save(
          QDir::current().filePath("control_panel_german.png")));
    }
    panel->sub_window()->close();
    // Without this the old panel could still be found in the next round and be measured in place
    // of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Program().lang_offset = kept;
}

}  // namespace
}  // namespace mv
