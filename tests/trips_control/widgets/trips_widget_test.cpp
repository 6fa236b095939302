// The trips widget offscreen: what it draws (through its layout model), its
// pop-up menu, drops of channel lists, the property frame and the
// channel-selection dialog, over a control on a fake server.
#include "common/language.h"
#include "trips_control/widgets/trips_widget.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "common/drag_data.h"
#include "tests/trips_control/fake_trips_server.h"
#include "tests/testing/test_application.h"
#include "controls/core/qt/property_frame.h"
#include "trips_control/widgets/property_pages.h"
#include "trips_control/widgets/select_channels_dialog.h"

namespace mv {
namespace {

constexpr int32_t kA = 0x09000001;
constexpr int32_t kB = 0x09000002;
constexpr int32_t kC = 0x09000003;
// A fixed point in file time: 1.7 billion seconds turned into ticks and added to the tick value of
// the Unix epoch. Trip times in the tests do not depend on the clock.
constexpr int64_t kT0 = static_cast<int64_t>(kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond);

// Sets up one widget over two channels, where kA has an active trip and an inactive one and kB has
// none. The server state is shared: each further widget gets its own fake server object over the
// same state, so the channels and trips a test adds are there for it too.
class TripsWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs an application object before the first widget is constructed, so this call comes
    // before Make.
    TestApplication();
    server_ = std::make_shared<FakeTripsServerState>();
    server_->Add(kA, "Force 1", "N", 3);
    server_->Add(kB, "Strain", "m/m", 40);
    server_->Trip(kA, 0, 1, "Overload", 12000, true);
    server_->Trip(kA, 1, 2, "Low", 10, false);
    widget_ = Make();
  }

  std::unique_ptr<TripsWidget> Make() {
    std::unique_ptr<TripsWidget> w;
    // A fatal assertion cannot be used in a function that returns a value. On failure this records
    // the error and returns null.
    EXPECT_EQ(S_OK, TripsWidget::Create(std::make_unique<FakeTripsServer>(server_), {}, nullptr, &w));
    return w;
  }

  // Redraws as the timer does until the surface has followed its content.
  void Settle(TripsWidget& w) {
    // The limit of ten rounds ends the loop for a view that never settles; the test then fails on
    // its expectations and does not hang.
    for (int i = 0; i < 10 && w.control().Changed(); ++i) w.control().UpdateView();
  }

  // Finds the first run containing the text, or null. The pointer leads into the current drawing,
  // so use it before the next redraw.
  const TextRun* RunWith(const std::string& text) {
    for (const TextRun& run : widget_->drawing().runs) {
      if (run.text.find(text) != std::string::npos) return &run;
    }
    return nullptr;
  }

  std::shared_ptr<FakeTripsServerState> server_;
  std::unique_ptr<TripsWidget> widget_;
};

TEST_F(TripsWidgetTest, StatusAndHistoryDrawRaisedTripsInRed) {
  widget_->resize(640, 200);
  widget_->show();
  widget_->control().AddValue(kA, 12500);
  Settle(*widget_);
  // Asserted because the following lines dereference the result.
  ASSERT_NE(nullptr, RunWith("Overload"));
  EXPECT_EQ(TripsColour::kRed, RunWith("Overload")->colour);
  EXPECT_EQ(TripsColour::kGrey, RunWith("Low")->colour);
  // The channel value 12500 N is drawn with exponent 3 as +12.50 kN. Channel lines are black,
  // active trips red and inactive ones grey.
  EXPECT_EQ(TripsColour::kBlack, RunWith("Force 1 (+12.50 kN)")->colour);
  EXPECT_FALSE(widget_->control().Changed()) << "a settled drawing clears the changed flag";
  for (const TextRun& run : widget_->drawing().runs) {
    EXPECT_LT(run.x, widget_->surface()->width()) << run.text << ": columns follow their texts";
  }
  EXPECT_EQ(widget_->drawing().width, widget_->surface()->width());
  // The image is saved for viewing by eye. The test itself checks only that it could be written,
  // not its pixels.
  const QImage status = widget_->grab().toImage();
  EXPECT_TRUE(status.save("trips_widget_status.png"));

  // Parallel arrays, one element per event: trip 0 of kA is lowered at kT0 and raised one second
  // later.
  const int32_t ids[] = {kA, kA};
  const int16_t numbers[] = {0, 0};
  const bool active[] = {false, true};
  const int64_t times[] = {kT0, kT0 + kTicksPerSecond};
  const double values[] = {11000, 12500};
  server_->events->OnNewTrips(2, ids, numbers, active, times, values);
  widget_->control().SetShowAsHistory(true);
  Settle(*widget_);
  const auto& runs = widget_->drawing().runs;
  // Asserted before indexing; each of the two events has to give exactly one run.
  ASSERT_EQ(2u, runs.size());
  // The raise came second in the arrays but is drawn first.
  EXPECT_EQ(TripsColour::kRed, runs[0].colour) << "newest first: the raise";
  EXPECT_EQ(TripsColour::kBlack, runs[1].colour);
  EXPECT_TRUE(widget_->grab().toImage().save("trips_widget_history.png"));
}

TEST_F(TripsWidgetTest, PopupMenuTogglesViewAndLog) {
  // The check marks are set from the control's state when the menu is prepared, not while it
  // exists, so a caller has to prepare it before each showing.
  QMenu* menu = widget_->PreparedPopupMenu();
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(5, actions.size());
  EXPECT_EQ("Settings...", actions[0]->text());
  EXPECT_EQ(actions[0], menu->defaultAction());
  EXPECT_FALSE(actions[2]->isChecked());
  actions[2]->trigger();
  EXPECT_TRUE(widget_->control().ShowAsHistory());
  actions[3]->trigger();
  EXPECT_TRUE(widget_->control().HideTripless());
  actions[4]->trigger();
  EXPECT_TRUE(widget_->control().LogActive());
  // Preparing again must update the same action objects, because the list taken above is still
  // used to read the check marks.
  widget_->PreparedPopupMenu();
  EXPECT_TRUE(actions[2]->isChecked() && actions[3]->isChecked() && actions[4]->isChecked());
  actions[2]->trigger();
  EXPECT_FALSE(widget_->control().ShowAsHistory());
}

TEST_F(TripsWidgetTest, GermanMenuTexts) {
  VxTripsEnvironment env;
  env.language_id = 7;
  std::unique_ptr<TripsWidget> german;
  ASSERT_EQ(S_OK, TripsWidget::Create(std::make_unique<FakeTripsServer>(server_), env, nullptr, &german));
  EXPECT_EQ("Einstellungen...", german->PreparedPopupMenu()->actions()[0]->text());
}

TEST_F(TripsWidgetTest, DroppedChannelListAddsChannels) {
  // Cuts the list to kB, so that kA is known to the server but not listed and can be added by the
  // drop.
  ASSERT_EQ(S_OK, widget_->control().SetChannels(1, std::vector<int32_t>{kB}));
  server_->Add(kC, "Temp");
  DragData drag;
  const ChannelID list[] = {static_cast<ChannelID>(kC), static_cast<ChannelID>(kA),
                            static_cast<ChannelID>(0x09000077)};
  ASSERT_TRUE(SetChannelListDragData(&drag, 3, list));
  QMimeData mime;
  // Wraps the packed list under the channel format, the only thing by which the widget can tell it
  // from other dropped data.
  mime.setData(kChannelDragFormat,
               QByteArray(reinterpret_cast<const char*>(drag.bytes.data()),
                          static_cast<qsizetype>(drag.bytes.size())));
  EXPECT_TRUE(widget_->DropChannels(mime));
  // Refers to the control's own list, so the count checked after the second drop is the current
  // one.
  const TripChannelList& channels = widget_->control().Channels();
  ASSERT_EQ(3, channels.Count()) << "the unknown channel is ignored";
  // The channel already listed stays first, and the dropped ones follow in the order of the drop,
  // kC before kA.
  EXPECT_EQ(kB, channels.At(1)->ChanID);
  EXPECT_EQ(kC, channels.At(2)->ChanID);
  EXPECT_EQ(kA, channels.At(3)->ChanID);

  // Other data is ignored.
  QMimeData text;
  text.setText("hello");
  EXPECT_FALSE(widget_->DropChannels(text));
  EXPECT_EQ(3, channels.Count());
}

TEST_F(TripsWidgetTest, PropertyPagesLoadFromFirstAndApplyToAll) {
  // The second widget keeps the defaults, so the values expected in it after Apply can only have
  // come from the pages.
  std::unique_ptr<TripsWidget> second = Make();
  widget_->control().SetShowAsHistory(true);
  widget_->control().SetName("First");
  PropertyFrame frame(nullptr, "First", {widget_->object(), second->object()}, kLanguageEnglish);
  frame.show();
  ASSERT_EQ(3, frame.PageCount());
  // The cast is unchecked and relies on the page order: general first, external application
  // second, font third.
  auto* general = static_cast<GeneralPageWidget*>(frame.Page(0));
  EXPECT_EQ("General", general->Title());
  EXPECT_EQ("Execute application", frame.Page(1)->Title());
  EXPECT_EQ("First", general->nameEdit()->text());
  EXPECT_EQ(1, general->modeBox()->currentIndex());
  EXPECT_FALSE(general->hideBox()->isEnabled()) << "history chosen";
  EXPECT_FALSE(general->logNameEdit()->isEnabled());
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());

  // Goes through click and key events as a user would, because the page has to notice the edit
  // before it enables the file name fields and the Apply button.
  general->loggingBox()->click();
  EXPECT_TRUE(general->logNameEdit()->isEnabled());
  EXPECT_TRUE(general->browseButton()->isEnabled());
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  general->digitsEdit()->clear();
  // The letter must have no effect, so both controls end up with 7.
  QTest::keyClicks(general->digitsEdit(), "7x");
  general->nameEdit()->clear();
  QTest::keyClicks(general->nameEdit(), "Both");
  frame.ApplyButton()->click();
  for (TripsWidget* w : {widget_.get(), second.get()}) {
    EXPECT_EQ("Both", w->control().Name());
    EXPECT_TRUE(w->control().LogActive());
    // The mode was not edited on the page. The second control still gets it, so Apply writes the
    // value loaded from the first control and not only the fields that were touched.
    EXPECT_TRUE(w->control().ShowAsHistory());
    EXPECT_EQ(7, w->control().PresentedAccuracy());
  }
}

TEST_F(TripsWidgetTest, PropertyFrameSpeaksTheControlsLanguage) {
  struct Case {
    int32_t language;
    const char* general;
    const char* font;
    const char* cancel;
    const char* apply;
  };
  const Case cases[] = {
      {kLanguageEnglish, "General", "Font", "Cancel", "Apply"},
      {kLanguageGerman, "Allgemein", "Schriftart", "Abbrechen", "Übernehmen"},
      {kLanguageDutch, "Algemeen", "Lettertype", "Annuleren", "Toepassen"},
      {kLanguageFrench, "Général", "Police", "Annuler", "Appliquer"},
      {10, "General", "Font", "Cancel", "Apply"},  // Spanish: not offered, English
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    VxTripsEnvironment env;
    env.language_id = c.language;
    std::unique_ptr<TripsWidget> w;
    ASSERT_EQ(S_OK,
              TripsWidget::Create(std::make_unique<FakeTripsServer>(server_), env, nullptr, &w));
    // The frame is modal: read it as the user sees it, then close it.
    QStringList seen;
    // ShowProperties does not return until the frame is closed, so a timer started beforehand has
    // to read the frame and close it from within.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* frame = qobject_cast<PropertyFrame*>(QApplication::activeModalWidget());
      // A tick can come before the frame is up; the timer repeats, so the next one tries again.
      if (frame == nullptr) return;
      const QTabWidget* tabs = frame->findChild<QTabWidget*>();
      // Tab 0 is the general page and tab 2 the font page, in the same order as the expected texts
      // below.
      seen = {tabs->tabText(0), tabs->tabText(2), frame->OkButton()->text(),
              frame->CancelButton()->text(), frame->ApplyButton()->text()};
      if (c.language == kLanguageGerman) {
        tabs->findChild<QTabBar*>()->setCurrentIndex(2);
        frame->grab().save("trips_frame_german.png");
      }
      // Ends the modal loop. Without it ShowProperties would not return and the test would hang.
      frame->reject();
    });
    look.start(5);
    w->control().ShowProperties();
    // The texts in the table are UTF-8, and the accented German and French ones compare equal only
    // when converted as such.
    EXPECT_EQ((QStringList{QString::fromUtf8(c.general), QString::fromUtf8(c.font), "OK",
                           QString::fromUtf8(c.cancel), QString::fromUtf8(c.apply)}),
              seen);
  }
}

TEST_F(TripsWidgetTest, ExternalPageListsServerTripsAndKeepsWaitNonNegative) {
  // Chooses trip 1 of kA, "Low", before the page is loaded, so the page has a selection to show.
  ASSERT_EQ(S_OK, widget_->control().SetExecuteTrips(1, std::vector<int32_t>{kA},
                                                     std::vector<int16_t>{1}));
  std::unique_ptr<TripsWidget> second = Make();
  PropertyFrame frame(nullptr, "Trips", {widget_->object(), second->object()}, kLanguageEnglish);
  frame.show();
  auto* page = static_cast<ExternalAppPageWidget*>(frame.Page(1));
  // One row per defined trip: kA has two and kB none.
  ASSERT_EQ(2, page->tripList()->count());
  // The comparison sign follows the trip type, >= for type 1 and <= for type 2, and the level
  // appears unscaled as 12000, not as 12.00 kN.
  EXPECT_EQ("Overload (Force 1 >= 12000)", page->tripList()->item(0)->text());
  EXPECT_EQ("Low (Force 1 <= 10)", page->tripList()->item(1)->text());
  EXPECT_FALSE(page->tripList()->item(0)->isSelected());
  // The chosen trip is number 1, so the second row is the selected one.
  EXPECT_TRUE(page->tripList()->item(1)->isSelected());

  // Every label showing an access key has a field to give the focus to.
  for (QWidget* p : std::initializer_list<QWidget*>{page, frame.Page(0)}) {
    for (const QLabel* label : p->findChildren<QLabel*>()) {
      if (label->text().contains('&')) {
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
      }
    }
  }
  page->minWaitEdit()->setText("-5");
  // Setting the text from code does not count as finished editing in Qt, so the check is called
  // directly. It raises -5 to 0.
  page->CommitMinWait();
  EXPECT_EQ("0", page->minWaitEdit()->text());
  page->minWaitEdit()->setText("1e39");  // beyond a single: left as typed
  page->CommitMinWait();
  EXPECT_EQ("1e39", page->minWaitEdit()->text());
  page->minWaitEdit()->clear();
  QTest::keyClicks(page->minWaitEdit(), "30");
  QTest::keyClicks(page->applicationEdit(), "alarm --now");
  // Moves the choice from trip 1 to trip 0, so the number read back must change from 1 to 0.
  page->tripList()->item(0)->setSelected(true);
  page->tripList()->item(1)->setSelected(false);
  page->executeBox()->click();
  frame.OkButton()->click();
  VX_Trips& c = widget_->control();
  EXPECT_EQ("alarm --now", c.ExternalApplication());
  EXPECT_TRUE(c.ExecuteExternal());
  EXPECT_EQ(30.0f, c.ExecuteDelay());
  std::vector<int32_t> ids;
  std::vector<int16_t> numbers;
  EXPECT_EQ(1, c.GetExecuteTrips(&ids, &numbers));
  EXPECT_EQ(kA, ids[0]);
  EXPECT_EQ(0, numbers[0]);
  // A control may close only with no trips, no command line and execution off, so this one check
  // shows that none of the three reached the second control. The general page, by contrast, writes
  // to all controls.
  EXPECT_TRUE(second->control().CanCloseControl()) << "only the first control is written";
}

TEST_F(TripsWidgetTest, ChannelSelectionDialogSetsChannelsInShownOrder) {
  // Known to the server but not listed by the control, which puts it among the available channels.
  server_->Add(kC, "Temp", "C", 0, "Oven");
  ASSERT_EQ(S_OK, widget_->control().SetChannels(2, std::vector<int32_t>{kB, kA}));
  SelectChannelsDialog dialog(&widget_->control());
  dialog.show();
  ASSERT_EQ(1, dialog.availableList()->count());
  // The description is added in brackets when there is one. "Force 1" below has none and shows its
  // name alone.
  EXPECT_EQ("Temp (Oven)", dialog.availableList()->item(0)->text());
  ASSERT_EQ(2, dialog.selectedList()->count());

  dialog.availableList()->item(0)->setSelected(true);
  QTest::mouseClick(dialog.selectButton(), Qt::LeftButton);
  EXPECT_EQ(0, dialog.availableList()->count());
  // The chosen channel goes to the end, giving kB, kA, kC.
  ASSERT_EQ(3, dialog.selectedList()->count());
  dialog.selectedList()->item(1)->setSelected(true);
  dialog.selectedList()->item(2)->setSelected(true);
  QTest::mouseClick(dialog.moveUpButton(), Qt::LeftButton);  // block [A, C] moves up
  EXPECT_EQ("Force 1", dialog.selectedList()->item(0)->text());
  // The selection moves with its rows, from kB, kA, kC to kA, kC, kB. Otherwise the next button
  // press would move other channels.
  EXPECT_TRUE(dialog.selectedList()->item(0)->isSelected());
  QTest::mouseClick(dialog.moveDownButton(), Qt::LeftButton);
  QTest::mouseClick(dialog.moveDownButton(), Qt::LeftButton);  // already at the end: stays
  // The first press restores kB, kA, kC. The second must not change the order within the block
  // although it cannot move further.
  EXPECT_EQ("Strain", dialog.selectedList()->item(0)->text());
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  const TripChannelList& channels = widget_->control().Channels();
  ASSERT_EQ(3, channels.Count());
  // The control takes over the order shown in the dialog, with the newly chosen kC last.
  EXPECT_EQ(kB, channels.At(1)->ChanID);
  EXPECT_EQ(kA, channels.At(2)->ChanID);
  EXPECT_EQ(kC, channels.At(3)->ChanID);
}

}  // namespace
}  // namespace mv
