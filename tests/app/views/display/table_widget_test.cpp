// The channel table's window offscreen: the grid shown with live values, the
// in-place edit box and the header.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "app/views/display/channel_table_widget.h"
#include "table_fixture.h"
#include "tests/testing/test_application.h"
#include "tests/testing/wait.h"

namespace mv::testing {
namespace {

// Runs the table's view on the grid of a real Qt widget and drives it with simulated mouse and key
// input. OpenOnWidget() replaces the fixture's Open(): it connects the view to the widget's grid
// and text measurement, gives the widget the view as its logic and shows it. View and widget point
// at each other, so the order of creation and destruction matters. The view counts rows and
// columns from 1 and the Qt model from 0, hence the "- 1" in the index calls.
class TableWidgetTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // Qt needs an application object before the first widget is constructed.
    TestApplication();
    widget = std::make_unique<ChannelTableWidget>(".");
    widget->resize(1100, 360);
  }
  void TearDown() override {
    // The view uses the widget's grid and its text measurement, so it goes first while both still
    // exist. The base class resets the view again, which then does nothing.
    view.reset();
    widget.reset();
    TableFixture::TearDown();
  }

  // The table over the widget's grid.
  ChannelTableView& OpenOnWidget() {
    ChannelTableServices services;
    services.document = document.get();
    services.grid = &widget->grid();
    services.host = &window;
    services.clock = &clock;
    services.locale = locale;
    services.make_server = [this](std::string*) {
      auto made = std::make_unique<FakeTableServer>();
      made->logged = logged;
      // Taken before the move, which leaves `made` empty. The pointer does not own the server, so
      // it must not be used once the view is gone.
      table_server = made.get();
      return std::unique_ptr<ChannelTableServer>(std::move(made));
    };
    services.text_width = [this](const std::string& text) { return widget->TextWidth(text); };
    view = std::make_unique<ChannelTableView>(std::move(services));
    widget->SetLogic(view.get());
    widget->show();
    return *view;
  }

  std::unique_ptr<ChannelTableWidget> widget;
};

TEST_F(TableWidgetTest, ShowsLiveValuesAndSavesAPicture) {
  auto logger = AddTableLogger("Logger_A");
  const char* names[] = {"Force_L", "Force_R", "Torque", "Strain", "Temp_1", "Temp_2"};
  std::vector<int32_t> ids;
  // Runs on across both cards: 4 + 2 channels use up the six names exactly, so a larger card needs
  // more names here.
  int k = 0;
  for (int16_t s = 1; s <= 2; ++s) {
    for (int16_t c = 1; c <= logger->Slots(s)->ChannelCount(); ++c) {
      const ChannelPtr channel = logger->Slots(s)->channels(c);
      channel->SetName(names[k++]);
      channel->SetUnits(s == 1 ? "kN" : "C");
      channel->PutScanInterval(100.0 * c);
      channel->SetDescription("Rig " + std::to_string(c));
      ids.push_back(channel->id());
    }
  }
  auto gantner = std::make_shared<TableGantner>();
  gantner->list.name = "ISM";
  gantner->list.answer = true;
  gantner->list.channels = {Channel(0x0A000301, 0, 0, 0, "Valve")};
  document->SetGantners(0, gantner);
  // Set before opening, because the fake server copies the set when it is made.
  logged = {ids[0], ids[1], ids[4]};
  OpenOnWidget();
  // The four lists run in parallel, one entry per identifier. Qualities 192, 3, 64 and 11 give
  // black, grey, red and a disconnected channel.
  table_server->events->OnNewMeasValues(
      ids, std::vector<double>{12.5, -3.25, 0.75, 1.2e-3, 21.5, 22.0},
      std::vector<int64_t>(6, 0), std::vector<uint8_t>{192, 192, 3, 64, 192, 11});
  QApplication::processEvents();

  QTableView* table = widget->table();
  ASSERT_EQ(table->model()->rowCount(), 7);
  const QModelIndex value = table->model()->index(view->FindRow(ids[0]) - 1, kColValue - 1);
  EXPECT_EQ(value.data().toString(), "+12.500 kN");
  EXPECT_EQ(value.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  const QModelIndex bad = table->model()->index(view->FindRow(ids[3]) - 1, kColValue - 1);
  EXPECT_EQ(bad.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_FALSE(table->model()
                   ->index(view->FindRow(ids[0]) - 1, kColLog - 1)
                   .data(Qt::DecorationRole)
                   .isNull());
  EXPECT_EQ(table->horizontalHeader()->model()->headerData(0, Qt::Horizontal).toString(), "Name");

  const QImage picture = widget->grab().toImage();
  EXPECT_FALSE(picture.isNull());
  // The relative path puts the picture in the working directory, and the test fails if it cannot
  // be written there.
  EXPECT_TRUE(picture.save("channel_table_live.png"));
}

TEST_F(TableWidgetTest, TypingIntoTheCurrentNameCellRenamesTheChannel) {
  auto logger = AddTableLogger("Logger_A");
  OpenOnWidget();
  const int32_t id = logger->Slots(1)->channels(1)->id();
  const int32_t row = view->FindRow(id);
  QTableView* table = widget->table();
  // visualRect() answers in viewport coordinates, so the clicks go to the viewport and not to the
  // table itself.
  const QRect cell = table->visualRect(table->model()->index(row - 1, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_TRUE(widget->grid().CellSelected(row, kColName));
  // The first key goes to the table, which opens the edit box with that letter in place of the old
  // name. The remaining letters have to be sent to the box.
  QTest::keyClicks(table, "G");
  ASSERT_TRUE(widget->edit_box()->isVisible());
  EXPECT_EQ(widget->edit_box()->text(), "G");
  QTest::keyClicks(widget->edit_box(), "auge");
  QTest::keyClick(widget->edit_box(), Qt::Key_Return);
  EXPECT_FALSE(widget->edit_box()->isVisible());
  EXPECT_EQ(logger->Slots(1)->channels(1)->Name(), "Gauge");
  EXPECT_EQ(window.refreshes, 1);
}

TEST_F(TableWidgetTest, DoubleClickingTheCurrentNameCellConfiguresTheChannel) {
  constexpr int32_t kBus1 = 0x0A000101;
  auto bus = std::make_shared<TableBusNetwork>();
  bus->list.name = "Net_1";
  bus->list.channels = {Channel(kBus1, 0, 0, 1, "B1")};
  document->SetNodrexs(0, bus);
  OpenOnWidget();
  QTableView* table = widget->table();
  const QPoint cell = table->visualRect(table->model()->index(RowOf(kBus1) - 1, 0)).center();
  // The first click only makes the cell current. A further single click on the current cell is
  // what asks for an edit.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  ASSERT_EQ(widget->grid().CurrentRow(), RowOf(kBus1));
  EXPECT_FALSE(widget->EditPending());

  // The same cell, double-clicked: its channel's properties, no edit box.
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  ASSERT_FALSE(bus->list.calls.empty());
  // The numbers are the channel's position as listed above: 0, 0, 1.
  EXPECT_EQ(bus->list.calls.back(), "Props 0,0,1");
  EXPECT_FALSE(widget->EditPending());
  QApplication::processEvents();
  EXPECT_FALSE(widget->edit_box()->isVisible());

  // Clicked once more: the name is edited once no double click followed.
  bus->list.calls.clear();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  EXPECT_TRUE(widget->EditPending());
  // The box opens after a delay that leaves time for a double click, so events must be processed
  // while waiting.
  EXPECT_TRUE(WaitUntil([this] { return widget->edit_box()->isVisible(); },
                        std::chrono::seconds(10), [] { QApplication::processEvents(); }));
  // Opened by a click, the box starts with the present name, whereas typing replaces it.
  EXPECT_EQ(widget->edit_box()->text(), "B1");
  EXPECT_TRUE(bus->list.calls.empty());
}

TEST_F(TableWidgetTest, ClosingAColumnThroughTheGridHidesItInTheView) {
  OpenOnWidget();
  widget->grid().SetColumnWidth(kColSlot, 0);
  EXPECT_TRUE(widget->table()->isColumnHidden(kColSlot - 1));
  // The negative entry keeps the former width, from which the menu command can open the column
  // again.
  EXPECT_LT(view->width_entry(kColSlot), 0);
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", kColSlot);
  EXPECT_FALSE(widget->table()->isColumnHidden(kColSlot - 1));
  EXPECT_GT(widget->table()->columnWidth(kColSlot - 1), 0);
}

}  // namespace
}  // namespace mv::testing
