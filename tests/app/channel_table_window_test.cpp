// The channel table as the main window opens, stores and restores it.
#include "app/view_adapters/channel_table_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "app/document_adapters/main_form_host.h"
#include "app/main_window/frm_main.h"
#include "app/program/program_views.h"
#include "app/shell/window_placement.h"
#include "tests/app/document/fake_devices.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Runs the main form, window and views with fakes for the document, prompts and hub. The dialog
// context carries model_, which holds one bus network with a single channel; document_ goes to the
// form's services.
class ChannelTableWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  ChannelTableWindowTest() : settings_(home_) {
    // Made in the constructor body because it takes the address of window_, which is declared
    // after form_ and exists only once the members are built. At the end window_ is destroyed
    // first, while the form it is attached to still lives.
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_, &settings_, &hub_, &window_));
    PlugViews(&views_);
    window_.SetViews(&views_);
    window_.SetDialogContext(
        AppDialogContext{&state_, &model_, &hub_, form_.get(), &prompter_, nullptr});
    window_.Attach(form_.get(), 0);
    window_.show();
    auto bus = std::make_shared<testing::FakeBusNetwork>();
    bus->list.name = "Net_1";
    bus->list.channels = {
        testing::FakeChannelList::Entry{0x0A000101, ChannelLocation{0, 0, 1, 0}, "B1"}};
    model_.SetNodrexs(0, bus);
  }

  // Finds the table by its type name among the form's open views; null when none is open.
  ChannelTableWindow* Table() const {
    for (DocumentView* view : form_->views().views()) {
      if (view->TypeName() == kChannelTableView) return dynamic_cast<ChannelTableWindow*>(view);
    }
    return nullptr;
  }

  // No server is registered in this home: the table's own sink cannot be made.
  ScopedSuiteHome suite_home_;
  ScopedTempDir home_dir_{"ct"};
  // settings_ is constructed from this path, so home_dir_ and home_ must stay declared ahead of
  // it.
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  StartState state_;
  clsSettings model_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  ViewRegistry views_;
  std::unique_ptr<MainForm> form_;
  FrmMain window_;
};

TEST_F(ChannelTableWindowTest, OpeningAConfigurationShowsTheTableAndItsRecordComesBack) {
  // Scripted before the menu action, since the prompts come up while trigger() runs.
  prompter_.files = {home_ + "/t.tvs"};
  prompter_.answers = {Answer::kOk};  // the table says that the server is not there
  window_.action("mnuFileNew")->trigger();
  ChannelTableWindow* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Caption(), "Channel View");
  EXPECT_EQ(table->widget().grid().ColumnCount(), 13);
  ASSERT_EQ(prompter_.asked.size(), 1u);
  // rfind with position 0 tests for a prefix, so the error text after it may vary.
  EXPECT_EQ(prompter_.asked[0].text.rfind("Error on DataShare (ChannelView): ", 0), 0u);

  // Seconds chosen in the column menu; the record keeps it.
  (void)table->HandleIndexedMenuCommand("mnuCVActCol_Click", 7);
  // Each saved record is a separate property bag, told apart by its Section entry; the table's is
  // kept.
  PropertyBag record;
  for (const std::vector<uint8_t>& bytes : form_->SaveSettingsToFile()) {
    PropertyBag bag;
    ASSERT_EQ(S_OK, bag.SetContents(bytes));
    std::string section;
    (void)bag.ReadProperty("Section", Variant("")).ToString(&section);
    if (section == "WindowChannelView") record = bag;
  }
  // Shows that the record was found: an empty bag would pass the ShowHz check below by itself.
  ASSERT_TRUE(record.Contains("SortColumn"));
  EXPECT_FALSE(record.Contains("ShowHz"));

  // Switched to hertz, then restored from the record.
  PropertyBag hz;
  (void)hz.WriteProperty("ShowHz", Variant(true));
  table->LoadProperties(hz);
  EXPECT_TRUE(table->logic().show_hz());
  MainFormHost host(form_.get(), &prompter_);
  // The record has no ShowHz, so loading it must reset the flag to seconds rather than leave it
  // alone.
  EXPECT_EQ(S_OK, host.LoadViewRecord(kChannelTableView, ViewOpening::kCreateOrActivate, record));
  EXPECT_EQ(Table(), table);
  EXPECT_FALSE(table->logic().show_hz());
  EXPECT_EQ(table->widget().grid().ColumnHeader(7), "Interval [sec]");
}

TEST_F(ChannelTableWindowTest, TheChannelMenuStaysAfterADialogOfTheTableCloses) {
  prompter_.files = {home_ + "/t.tvs"};
  prompter_.answers = {Answer::kOk};  // the table says that the server is not there
  window_.action("mnuFileNew")->trigger();
  ChannelTableWindow* table = Table();
  ASSERT_NE(table, nullptr);
  table->ShowAndActivate();
  // Activation may arrive through the event queue, so it is drained before the menu is checked.
  QApplication::processEvents();
  ASSERT_TRUE(window_.action("mnuChannels")->isVisible());

  // The balance question as a real modal dialog, answered No.
  prompter_.answers = {Answer::kNo};
  prompter_.while_asking = [] {
    QDialog dialog;
    // Queued before exec(), which blocks: the zero timer fires inside the dialog's own event loop
    // and closes it.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
  };
  // Selects a cell in row 1 so that the balance command has a channel to ask about.
  table->widget().grid().SetCellSelected(1, 1, true);
  table->widget().grid().SetCurrentCell(1, 1);
  EXPECT_TRUE(table->HandleMenuCommand("mnuChannelsBalance_Click"));
  QApplication::processEvents();
  EXPECT_TRUE(window_.action("mnuChannels")->isVisible());

  // Switched away and back through the Window menu.
  for (DocumentView* view : form_->views().views()) {
    if (view != table) view->ShowAndActivate();
  }
  QApplication::processEvents();
  table->ShowAndActivate();
  QApplication::processEvents();
  EXPECT_TRUE(window_.action("mnuChannels")->isVisible());
}

TEST_F(ChannelTableWindowTest, ItsRecordKeepsThePlaceAsSinglesAndTheStateOnlyWhenNotNormal) {
  prompter_.files = {home_ + "/t.tvs"};
  prompter_.answers = {Answer::kOk};  // the table says that the server is not there
  window_.resize(1000, 700);
  window_.action("mnuFileNew")->trigger();
  ChannelTableWindow* table = Table();
  ASSERT_NE(table, nullptr);
  table->sub_window()->setGeometry(20, 30, 400, 200);
  PropertyBag record;
  table->StoreProperties(record);
  EXPECT_FALSE(record.Contains("WindowState"));
  // Places are stored in twips, 15 to the pixel here: left 20 gives 300 and width 400 gives 6000.
  // These values are exact in single precision, so plain equality works.
  const std::pair<const char*, float> place[] = {
      {"Left", 300.0f}, {"Top", 450.0f}, {"Width", 6000.0f}, {"Height", 3000.0f}};
  for (const auto& [key, twips] : place) {
    const Variant value = record.ReadProperty(key);
    EXPECT_EQ(value.vt(), VT_R4) << key;
    EXPECT_EQ(value.R4(), twips) << key;
  }

  table->sub_window()->showMaximized();
  PropertyBag maximized;
  table->StoreProperties(maximized);
  EXPECT_EQ(maximized.ReadProperty("WindowState").vt(), VT_I2);
  EXPECT_EQ(maximized.ReadProperty("WindowState").I2(), kWindowMaximized);
  // Back to normal first, so that geometry() below reads the restored place and not a maximized
  // one.
  table->sub_window()->showNormal();

  // A record of earlier versions: the state 0 and the place as Longs.
  PropertyBag older;
  (void)older.WriteProperty("WindowState", Variant(int32_t{0}));
  (void)older.WriteProperty("Left", Variant(int32_t{1500}));
  (void)older.WriteProperty("Top", Variant(int32_t{750}));
  (void)older.WriteProperty("Width", Variant(int32_t{4500}));
  (void)older.WriteProperty("Height", Variant(int32_t{2250}));
  // The same factor backwards: 1500, 750, 4500 and 2250 become 100, 50, 300 and 150 pixels.
  table->LoadProperties(older);
  EXPECT_EQ(table->sub_window()->geometry(), QRect(100, 50, 300, 150));
}

}  // namespace
}  // namespace mv
