// The graph and numeric views in the main window on the offscreen platform,
// fed by a stand-in server.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/display/frm_graphics.h"
#include "app/views/display/frm_num_output.h"
#include "platform/filetime.h"
#include "platform/registry.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/view_window_fixture.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// The three channels have different names and units, so a mix-up shows in the checks. The fake
// server state is shared with the views, which lets a test deliver values and then read what the
// views registered or requested.
class DisplayViewsWindowTest : public ViewWindowTest {
 protected:
  DisplayViewsWindowTest() : ViewWindowTest("dv") {
    server_->channels[0x01000001] = {"Force", "", "kN"};
    server_->channels[0x01000002] = {"Strain", "", "um/m"};
    server_->channels[0x01000003] = {"Pressure", "", "bar"};
    views_.Register(kGraphicsView, GraphicsViewMaker(FakeServerFactory(server_)));
    views_.Register(kNumericView, NumericViewMaker(FakeServerFactory(server_)));
    Open("display.tvs", 1100, 750);
  }

  // Ten batches of 100 ms at 100 Hz for each channel.
  void FeedOneSecond(const std::vector<int32_t>& ids, int64_t start) {
    // Each batch holds ten samples for each channel, spaced 10 ms apart. Batch 3, for example,
    // runs k from 30 to 39 and so covers 300 to 390 ms after start. The four vectors are parallel:
    // index i in all of them describes one sample, and the samples of one channel stand together
    // before those of the next.
    for (int batch = 0; batch < 10; ++batch) {
      std::vector<int32_t> batch_ids;
      std::vector<double> values;
      std::vector<int64_t> times;
      std::vector<uint8_t> qualities;
      for (size_t c = 0; c < ids.size(); ++c) {
        for (int k = batch * 10; k < batch * 10 + 10; ++k) {
          const int64_t t = start + k * 10 * int64_t{kTicksPerMillisecond};
          batch_ids.push_back(ids[c]);
          // The offset 10 * (c + 1) keeps the curves apart at about 10, 20 and 30, and adding c
          // shifts the phase. One sine period is 2 * pi * 3e6 ticks, about 1.9 s, so one second
          // shows roughly half a wave.
          values.push_back(10 * (c + 1) + std::sin(static_cast<double>(t) / 3e6 + c));
          times.push_back(t);
          qualities.push_back(0xC0);
        }
      }
      server_->Deliver(batch_ids, values, times, qualities);
    }
  }

  void SaveScreenshot(QWidget* widget, const char* name) {
    // The picture goes to the working directory of the test run. A failed save is fatal only to
    // this helper: the calling test is marked as failed but goes on.
    ASSERT_TRUE(widget->grab().save(QDir::current().filePath(name)));
  }

  std::shared_ptr<FakeServerState> server_ = std::make_shared<FakeServerState>();
};

// Two views are inserted so that the numbering can be seen, and Newest then refers to the second.
// The expected window size follows from 15 twips per pixel: 8460 / 15 = 564 and 5820 / 15 = 388.
TEST_F(DisplayViewsWindowTest, TheInsertMenuMakesLiveGraphViewsWithUniqueNames) {
  window_.action("mnuInsertGraphics")->trigger();
  window_.action("mnuInsertGraphics")->trigger();
  FrmGraphics* graph = Newest<FrmGraphics>();
  ASSERT_NE(graph, nullptr);
  // The caption list has a bar before, between and after the names, so a whole name can be
  // searched for as "|Graph 1|". With no views it is a single "|".
  EXPECT_EQ(form_->views().GetFormCaptions(kGraphicsView), "|Graph 1|Graph 2|");
  EXPECT_TRUE(form_->HasForm(kGraphicsView));
  EXPECT_TRUE(document_.changed);
  // The second one opens at its own size (8460 x 5820 twips).
  EXPECT_EQ(graph->sub_window()->size(), QSize(564, 388));

  // Which view menu is visible depends on the active subwindow, so the graph is activated
  // explicitly before the menus are checked.
  window_.mdi_area()->setActiveSubWindow(graph->sub_window());
  EXPECT_TRUE(window_.action("mnuGfx")->isVisible());
  EXPECT_FALSE(window_.action("mnuNumerics")->isVisible());
  for (int32_t id : {0x01000001, 0x01000002, 0x01000003}) {
    ASSERT_TRUE(graph->control().AddGraphChannel(id));
  }
  EXPECT_EQ(server_->registered.size(), 3u);
  // Values are delivered only after the channels were added and registered with the server. The
  // one second of data then matches the time span of 1 s set below.
  FeedOneSecond({0x01000001, 0x01000002, 0x01000003},
                kUnixEpochFileTime + 1'750'000'000ll * kTicksPerSecond);
  graph->control().SetTimeSpanSeconds(1);
  form_->SetGraphicsTitles("Manual log 12");
  EXPECT_EQ(graph->control().TitleText(), "Manual log 12");
  graph->sub_window()->resize(760, 460);
  SaveScreenshot(graph->sub_window(), "graph_view_live.png");

  // The menu and the toolbar follow the control.
  window_.action("mnuGfxShowGrid")->trigger();
  // The menu action has to reach the control first and the toolbar button after it; both are
  // checked, because each keeps a state of its own.
  EXPECT_FALSE(graph->control().ShowGrid());
  EXPECT_FALSE(graph->button("Grid")->isChecked());
  // Emitting aboutToShow stands for opening the menu, which is when its check marks and enabled
  // states are brought up to date. Without it the actions could still show an older state.
  emit window_.menu("mnuGfx")->aboutToShow();
  EXPECT_FALSE(window_.action("mnuGfxShowGrid")->isChecked());
  EXPECT_TRUE(window_.action("mnuGfxShowLegend")->isChecked());
  // This goes the other way round: the toolbar button changes the control.
  graph->button("Legend")->trigger();
  EXPECT_FALSE(graph->control().ShowLegend());
  // With a fixed time range shown, the moving time axis and the export of the visible part are not
  // offered. The toolbar is synchronised by a direct call, the menu by the signal again.
  graph->graphics_view().SetTimeRange(1000, 2000, "", {});
  graph->graphics_view().SyncGraphicsToolbar();
  EXPECT_FALSE(graph->button("MovingX")->isEnabled());
  emit window_.menu("mnuGfx")->aboutToShow();
  EXPECT_FALSE(window_.action("mnuGfxExportVisible")->isEnabled());
}

TEST_F(DisplayViewsWindowTest, ANumericViewShowsLiveValues) {
  window_.action("mnuInsertNumerics")->trigger();
  FrmNumOutput* table = Newest<FrmNumOutput>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->sub_window()->windowTitle(), "Numerics 1");
  EXPECT_EQ(table->control().Font().size, 16);
  window_.mdi_area()->setActiveSubWindow(table->sub_window());
  EXPECT_TRUE(window_.action("mnuNumerics")->isVisible());
  EXPECT_FALSE(window_.action("mnuGfx")->isVisible());
  // The channels are set before the feed, so that the delivered values have rows to go to.
  table->control().SetChannels({0x01000001, 0x01000002, 0x01000003});
  FeedOneSecond({0x01000001, 0x01000002, 0x01000003},
                kUnixEpochFileTime + 1'750'000'000ll * kTicksPerSecond);
  window_.action("mnuNumFastRefresh")->trigger();
  // The refresh choice is checked at the server, which shows that it went beyond the menu and the
  // table to the subscription.
  EXPECT_EQ(server_->min_interval_ms, kNumericsFastIntervalMs);
  emit window_.menu("mnuNumerics")->aboutToShow();
  EXPECT_TRUE(window_.action("mnuNumFastRefresh")->isChecked());
  // Edit > Copy copies the table's values as text.
  window_.action("mnuEditCopy")->trigger();
  // The copied text starts with the first channel's name and a tab: five letters and the tab make
  // the six characters compared.
  EXPECT_EQ(QApplication::clipboard()->text().left(6), "Force\t");
  table->sub_window()->resize(420, 300);
  SaveScreenshot(table->sub_window(), "numeric_view_live.png");
}

TEST_F(DisplayViewsWindowTest, ClosingAViewAsksButClosingTheDocumentDoesNot) {
  window_.action("mnuInsertGraphics")->trigger();
  window_.action("mnuInsertNumerics")->trigger();
  FrmGraphics* graph = Newest<FrmGraphics>();
  // Cancel must keep the view. It is looked up in the view list, since a window that was merely
  // still visible would not prove that the document kept it.
  prompter_.answers = {Answer::kCancel};
  graph->sub_window()->close();
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].text, "You are about to delete this group and all its settings!");
  EXPECT_TRUE(form_->views().Contains(&graph->graphics_view()));

  prompter_.answers = {Answer::kOk};
  graph->sub_window()->close();
  // Qt does not run deferred deletions in ordinary processing outside an event loop, so they are
  // flushed by hand before the list is checked. The graph pointer is not used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(form_->views().GetFormCaptions(kGraphicsView), "|");

  // Closing the configuration asks only the save question.
  prompter_.asked.clear();
  // A numeric view is still open at this point. If closing the document also asked about its
  // views, the count below would be 2 and not 1.
  prompter_.answers = {Answer::kNo};
  window_.action("mnuFileClose")->trigger();
  EXPECT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(form_->views().GetFormCaptions(kNumericView), "|");

  // Closing the main window does not ask either.
  prompter_.files = {home_ + "/third.tvs"};
  // A fresh document with a view in it is needed again, because the previous step closed both. The
  // questions asked so far are cleared before the window closes, so that only its own are counted.
  window_.action("mnuFileNew")->trigger();
  window_.action("mnuInsertGraphics")->trigger();
  prompter_.asked.clear();
  prompter_.answers = {Answer::kNo};
  EXPECT_TRUE(window_.close());
  ASSERT_EQ(prompter_.asked.size(), 1u) << "only the save question";
  EXPECT_EQ(form_->views().GetFormCaptions(kGraphicsView), "|");
}

TEST_F(DisplayViewsWindowTest, TheirRecordsRestoreThemInANewWindow) {
  window_.action("mnuInsertGraphics")->trigger();
  FrmGraphics* graph = Newest<FrmGraphics>();
  ASSERT_TRUE(graph->control().AddGraphChannel(0x01000002));
  graph->control().SetShowTitle(false);
  window_.action("mnuInsertNumerics")->trigger();
  Newest<FrmNumOutput>()->control().SetChannels({0x01000003});
  std::vector<std::vector<uint8_t>> records;
  // The saved records cover the whole document. Each one is read into a bag to find its section,
  // and only those of the two view windows are kept.
  for (const auto& record : form_->SaveSettingsToFile()) {
    PropertyBag bag;
    ASSERT_EQ(bag.SetContents(record), S_OK);
    std::string section;
    (void)bag.ReadProperty("Section").ToString(&section);
    if (section == "WindowGfxView" || section == "WindowNumView") records.push_back(record);
  }
  ASSERT_EQ(records.size(), 2u);

  prompter_.answers = {Answer::kNo};
  window_.action("mnuFileClose")->trigger();
  prompter_.files = {home_ + "/again.tvs"};
  window_.action("mnuFileNew")->trigger();
  // The section decides which kind of view to create, and the view has to exist before it can load
  // its record. The raw bytes are parsed again here, so the restored state comes from the record
  // alone.
  for (const auto& record : records) {
    PropertyBag bag;
    ASSERT_EQ(bag.SetContents(record), S_OK);
    std::string section;
    (void)bag.ReadProperty("Section").ToString(&section);
    DocumentView* view =
        form_->CreateNewForm(section == "WindowGfxView" ? kGraphicsView : kNumericView);
    ASSERT_NE(view, nullptr);
    view->LoadProperties(bag);
  }
  FrmGraphics* restored = Newest<FrmGraphics>();
  ASSERT_NE(restored, nullptr);
  // The first document's views are gone, so the restored graph is "Graph 1" and not "Graph 2".
  EXPECT_EQ(restored->sub_window()->windowTitle(), "Graph 1");
  EXPECT_FALSE(restored->control().ShowTitle());
  ASSERT_EQ(restored->control().GraphChannelCount(), 1);
  EXPECT_EQ(restored->control().channels()[0].name, "Strain");
  ASSERT_EQ(Newest<FrmNumOutput>()->control().channels().size(), 1u);
  EXPECT_EQ(Newest<FrmNumOutput>()->control().channels()[0].id, 0x01000003);
}

TEST_F(DisplayViewsWindowTest, TheRetrievalDialogShowsARangeInTheChosenGraph) {
  configuration_.SetDocumentPath(home_ + "/rig.tvs");
  window_.SetDialogContext(AppDialogContext{
      .state = &state_, .document = &configuration_, .form = form_.get(), .prompter = &prompter_});
  // The directory must exist already, because opening the log for writing below would not create
  // it.
  ASSERT_TRUE(std::filesystem::is_directory(configuration_.ArchiveDir()));
  // The first line starts a period at 100 and the second ends it at 200. Together they give one
  // range from 1'000'000 to 2'000'000 ticks, at 10'000 ticks per millisecond. Its title, "Run 7",
  // comes from the closing line.
  std::ofstream(configuration_.LogFileName(1)) << "1 -1 100 Start\n0 -1 200 Run 7\n";
  window_.action("mnuInsertGraphics")->trigger();
  window_.action("mnuInsertGraphics")->trigger();
  FrmGraphics* second = Newest<FrmGraphics>();
  ASSERT_TRUE(second->control().AddGraphChannel(0x01000001));

  // Choose the range and the second graph, then OK.
  QTimer::singleShot(0, [] {
    // The dialog blocks its caller, so this was queued beforehand and runs inside the dialog's own
    // event loop. The click on OK at the end lets ShowRetrieveManualDialog return.
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    auto* list = modal->findChild<QListWidget*>("lstLogs");
    auto* action = modal->findChild<QComboBox*>("cbGfx");
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(action->count(), 4);  // extraction, two graphs, removal
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    // Selecting a row from code does not emit itemClicked, so the signal is sent by hand to do
    // what a mouse click would.
    emit list->itemClicked(list->item(0));
    // Index 0 is the extraction and index 1 the first graph, so index 2 is the second graph.
    action->setCurrentIndex(2);
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  window_.ShowRetrieveManualDialog();
  EXPECT_TRUE(second->control().XAxisLocked());
  EXPECT_EQ(second->control().VisibleTimeRange(),
            (std::pair<int64_t, int64_t>{1'000'000, 2'000'000}));
  EXPECT_EQ(second->control().TitleText(), "Run 7");
  // The graph had a channel: it keeps it and asks for its archived values.
  ASSERT_EQ(server_->archive_requests.size(), 1u);
  EXPECT_EQ(server_->archive_requests[0].id, 0x01000001);
}

}  // namespace
}  // namespace mv
