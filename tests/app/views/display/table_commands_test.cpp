// Selection, keys, the column menu, the channel commands and the drag
// source of the channel table.

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace mv::testing {
namespace {

constexpr int32_t kBus1 = 0x0A000101;
constexpr int32_t kBus2 = 0x0A000102;

// Opens the table over one logger with card channels and one bus network with two channels. The
// devices go into the document before Open, so the table finds them when it is built. Tests turn
// identifiers into rows with RowOf instead of relying on fixed row numbers.
class TableCommandsTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    logger = AddTableLogger("Logger_A");
    bus = std::make_shared<TableBusNetwork>();
    bus->list.name = "Net_1";
    bus->list.channels = {Channel(kBus1, 0, 0, 1, "B1"), Channel(kBus2, 0, 0, 2, "B2")};
    document->SetNodrexs(0, bus);
    // 1000 ms is both 1 second and 1 Hz, so the interval cell reads "+1.0000" in seconds and
    // "+1.00" in hertz. Only the decimals tell the two units apart.
    logger->Slots(1)->channels(1)->PutScanInterval(1000);
    Open();
    a = logger->Slots(1)->channels(1)->id();
    b = logger->Slots(1)->channels(2)->id();
  }

  std::shared_ptr<TableLogger> logger;
  std::shared_ptr<TableBusNetwork> bus;
  int32_t a = 0;
  int32_t b = 0;
};

TEST_F(TableCommandsTest, CommandsActOnTheShownRowsSelectedInTheCurrentColumn) {
  grid.ClearSelection();
  grid.SetCellSelected(RowOf(kBus1), kColName, true);
  grid.SetCellSelected(RowOf(kBus2), kColName, true);
  grid.SetCellSelected(RowOf(a), kColDevice, true);  // another column: not taken
  grid.SetCurrentCell(RowOf(kBus1), kColName);
  EXPECT_EQ(view->GetSelectedChannelIDs(kColName), (std::vector<int32_t>{kBus1, kBus2}));
  grid.SetRowVisible(RowOf(kBus2), false);  // hidden but selected: left out
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannelsBalance_Click"));
  EXPECT_EQ(window.questions, 1);
  // 0,0,1 is the place SetUp gave to kBus1. If hidden rows counted, a second call for kBus2 at
  // 0,0,2 would follow.
  EXPECT_EQ(bus->list.calls, (std::vector<std::string>{"Balance 0,0,1"}));

  // No: nothing happens.
  window.confirm = false;
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannelsTare_Click"));
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannelDelete_Click"));
  // Each declined command still asked its question, taking the count from 1 to 3, while the call
  // list holds just the earlier Balance. Both return true: the answer tells whether the table
  // knows the command, not whether it was carried out.
  EXPECT_EQ(bus->list.calls.size(), 1u);
  EXPECT_EQ(window.questions, 3);

  // Modify asks nothing.
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannelModify_Click"));
  EXPECT_EQ(window.questions, 3);
  EXPECT_EQ(bus->list.calls.back(), "Props 0,0,1");

  EXPECT_FALSE(view->HandleMenuCommand("mnuGfxShowGrid_Click"));
}

TEST_F(TableCommandsTest, TheChannelMenuFollowsTheDocumentsAnswer) {
  Select({kBus1, kBus2}, kColName);
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannels_Click"));
  EXPECT_TRUE(window.enabled_items.at("mnuChannelsBalance"));
  EXPECT_FALSE(window.enabled_items.at("mnuChannelsCalibrate"));   // bus networks cannot
  EXPECT_FALSE(window.enabled_items.at("mnuChannelCopySettings"));  // several channels
  EXPECT_TRUE(window.enabled_items.at("mnuChannelsHide"));
  // No row is hidden yet, so there is nothing to bring back.
  EXPECT_FALSE(window.enabled_items.at("mnuChannelsShowAll"));
  // Opening the menu sets no state for this item, so the map has no entry and at() would throw.
  EXPECT_FALSE(window.enabled_items.contains("mnuChannelModify"));
  // Hide works on the current column, so one has to be set first. The menu is then opened again,
  // because its items are set at that moment.
  view->SelectRows(kColName);
  (void)view->HandleMenuCommand("mnuChannelsHide_Click");
  (void)view->HandleMenuCommand("mnuChannels_Click");
  EXPECT_TRUE(window.enabled_items.at("mnuChannelsShowAll"));
}

TEST_F(TableCommandsTest, HideHidesTheRowsSelectedInTheCurrentColumnAndShowAllBringsThem) {
  (void)view->HandleMenuCommand("mnuChannelsHide_Click");  // no current column
  EXPECT_FALSE(view->rows_hidden());
  view->ColumnClick(kColName);  // current column 1
  grid.ClearSelection();
  grid.SetCellSelected(RowOf(a), kColName, true);
  // b is selected in the device column only, so hiding by the name column has to leave its row
  // visible.
  grid.SetCellSelected(RowOf(b), kColDevice, true);
  (void)view->HandleMenuCommand("mnuChannelsHide_Click");
  EXPECT_FALSE(grid.RowVisible(RowOf(a)));
  EXPECT_TRUE(grid.RowVisible(RowOf(b)));
  EXPECT_TRUE(view->rows_hidden());
  (void)view->HandleMenuCommand("mnuChannelsShowAll_Click");
  EXPECT_TRUE(grid.RowVisible(RowOf(a)));
  EXPECT_FALSE(view->rows_hidden());
}

TEST_F(TableCommandsTest, KeysSelectAColumnAndDelete) {
  grid.ClearSelection();
  // Row 0 and column 0 lie outside the cells, which are numbered from 1.
  grid.SetCurrentCell(0, 0);
  EXPECT_FALSE(view->KeyDown(kKeyA, kCtrlShift));  // no current column
  grid.SetCurrentCell(1, kColType);
  // The accepted modifier value with bit 1 added no longer matches, so Shift held together with
  // Ctrl leaves the key unhandled.
  EXPECT_FALSE(view->KeyDown(kKeyA, kCtrlShift | 1));  // Ctrl+Shift+A
  EXPECT_TRUE(view->KeyDown(kKeyA, kCtrlShift));
  for (int32_t row = 1; row <= grid.RowCount(); ++row) EXPECT_TRUE(grid.CellSelected(row, 3));
  EXPECT_EQ(view->current_column(), kColType);
  EXPECT_FALSE(view->KeyDown(40, 0));  // other keys: the grid's own

  window.confirm = false;
  // The key counts as handled although the question is answered with No.
  EXPECT_TRUE(view->KeyDown(kKeyDelete, 0));
  EXPECT_EQ(window.questions, 1);
}

TEST_F(TableCommandsTest, SingleChannelCommandsTakeTheCurrentRow) {
  Select({kBus1, kBus2}, kColName);
  // Two rows are selected but the command serves one channel, so the current cell decides and
  // kBus2's row is used.
  grid.SetCurrentCell(RowOf(kBus2), kColName);
  EXPECT_TRUE(view->HandleMenuCommand("mnuChannelCopySettings_Click"));
  EXPECT_EQ(window.questions, 0);
}

TEST_F(TableCommandsTest, TheColumnMenuHidesShowsAndSwitchesTheIntervalColumn) {
  view->HeaderRightClick();
  // The fake host joins the menu and its default item with ">".
  EXPECT_EQ(window.popups.back(), "mnuCVActivation>mnuCVActCol1");
  EXPECT_EQ(window.captions.at("mnuCVActCol1"), "Name");
  EXPECT_EQ(window.captions.at("mnuCVActCol7"), "Interval [sec]");
  EXPECT_EQ(window.captions.at("mnuCVActCol8"), "Frequency [Hz]");
  EXPECT_EQ(window.captions.at("mnuCVActCol14"), "Description");
  // Items 7 and 8 both stand for the interval column, one for each unit. Only the item of the unit
  // now shown carries the mark, here hertz.
  EXPECT_FALSE(window.checked_items.at("mnuCVActCol7"));
  EXPECT_TRUE(window.checked_items.at("mnuCVActCol8"));

  // Seconds chosen: the column switches.
  EXPECT_TRUE(view->HandleIndexedMenuCommand("mnuCVActCol_Click", 7));
  EXPECT_FALSE(view->show_hz());
  EXPECT_EQ(grid.ColumnHeader(kColInterval), "Interval [sec]");
  EXPECT_EQ(Cell(a, kColInterval), "+1.0000");
  // Chosen again: hidden.
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 7);
  EXPECT_EQ(grid.ColumnWidth(kColInterval), 0);
  // Hertz chosen while hidden and showing seconds: shown again in hertz.
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 8);
  EXPECT_GT(grid.ColumnWidth(kColInterval), 0);
  EXPECT_TRUE(view->show_hz());
  EXPECT_EQ(Cell(a, kColInterval), "+1.00");
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 8);
  EXPECT_EQ(grid.ColumnWidth(kColInterval), 0);

  // Items 1..6 and 9..14 toggle their column.
  const int32_t width = grid.ColumnWidth(kColDescription);
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 14);
  EXPECT_EQ(grid.ColumnWidth(kColDescription), 0);
  // The marks are written when the menu opens, so it has to be opened again before the closed
  // column shows as unchecked.
  view->HeaderRightClick();
  EXPECT_FALSE(window.checked_items.at("mnuCVActCol14"));
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 14);
  EXPECT_EQ(grid.ColumnWidth(kColDescription), width);
}

TEST_F(TableCommandsTest, ColumnMenuItemsFiveToNineActOnTheirColumns) {
  // Item 8 closes the interval column only while hertz is shown. With seconds shown it would
  // switch the unit instead and the case below would fail.
  ASSERT_TRUE(view->show_hz());
  struct Case {
    int16_t item;
    int32_t column;  // the one column whose width the item closes
  };
  const Case cases[] = {{5, kColSlot}, {6, kColChannel}, {8, kColInterval}, {9, kColValue}};
  for (const Case& c : cases) {
    std::vector<int32_t> before;
    // Columns count from 1 and the vector from 0, so the width of column col is kept at before[col
    // - 1].
    for (int32_t col = 1; col <= kChannelTableColumns; ++col) before.push_back(grid.ColumnWidth(col));
    (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", c.item);
    for (int32_t col = 1; col <= kChannelTableColumns; ++col) {
      // Every column is compared, not just the target, so an item that acts on a neighbouring
      // column is caught too.
      EXPECT_EQ(col == c.column ? 0 : before[col - 1], grid.ColumnWidth(col))
          << "item " << c.item << ", column " << col;
    }
    (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", c.item);
    EXPECT_EQ(before[c.column - 1], grid.ColumnWidth(c.column)) << "item " << c.item;
  }
  // Item 7 shows the same column in seconds, its width kept.
  const int32_t width = grid.ColumnWidth(kColInterval);
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 7);
  EXPECT_FALSE(view->show_hz());
  EXPECT_EQ(width, grid.ColumnWidth(kColInterval));
}

TEST_F(TableCommandsTest, AColumnClosedNarrowComesBackTenWide) {
  grid.SetColumnWidth(kColSlot, 5);  // dragged narrow
  grid.SetColumnWidth(kColSlot, 0);  // then closed
  // A closed column keeps its old width as a negative number, to be used when it opens again. The
  // 5 it was dragged to is raised to ten first, hence -10 here and a width of 10 after item 5 is
  // chosen.
  EXPECT_EQ(view->width_entry(kColSlot), -10);
  (void)view->HandleIndexedMenuCommand("mnuCVActCol_Click", 5);
  EXPECT_EQ(grid.ColumnWidth(kColSlot), 10);
}

TEST_F(TableCommandsTest, MouseRightReleaseOnACellPopsTheChannelMenu) {
  view->MousePress(kRightButton, RowOf(a), kColDevice, 10, 10);
  // The right press blocks editing; the menu itself comes with the release.
  EXPECT_TRUE(view->suppress_edit());
  view->MouseRelease(kRightButton, RowOf(a), kColDevice);
  EXPECT_EQ(window.popups, (std::vector<std::string>{"mnuChannels>mnuChannelModify"}));
  EXPECT_EQ(view->current_column(), kColDevice);
  view->MouseRelease(kRightButton, 0, 2);  // not on a cell: no menu
  EXPECT_EQ(window.popups.size(), 1u);
}

TEST_F(TableCommandsTest, ADragStartsAfterEightPixelsWithTheLeftButtonAndCarriesTheSelection) {
  Select({kBus2, kBus1}, kColName);
  view->MousePress(kLeftButton, RowOf(kBus2), kColName, 100, 100);
  // The distance is compared as a square: 7 pixels give 49, which is too little, and 8 give 64,
  // which is enough.
  EXPECT_FALSE(view->MouseMove(kLeftButton, 107, 100));  // 49
  // Far enough, but the left button is not the one held.
  EXPECT_FALSE(view->MouseMove(kRightButton, 108, 100));
  ASSERT_TRUE(view->MouseMove(kLeftButton, 108, 100));   // 64
  const DragData data = view->StartDrag();
  EXPECT_TRUE(view->dragging());
  EXPECT_FALSE(view->MouseMove(kLeftButton, 120, 100));  // one drag per press
  EXPECT_EQ(data.format, "Quovex NT Data");
  // The count, then the identifiers in row order (kBus1's row first).
  const std::vector<uint8_t> expected = {2,    0,    0,    0,    0x01, 0x01, 0x00,
                                         0x0A, 0x02, 0x01, 0x00, 0x0A};
  // Twelve bytes, each number in four with the lowest byte first: the count 2, then 0x0A000101 as
  // 01 01 00 0A and 0x0A000102 as 02 01 00 0A. The selection was made in the opposite order, so
  // the bytes show that rows decide.
  EXPECT_EQ(data.bytes, expected);
  view->DragComplete();
  EXPECT_FALSE(view->dragging());
  // A press outside the cells starts no drag.
  view->MousePress(kLeftButton, 0, 0, 0, 0);
  // 50 pixels would be far enough, so it is the press at row 0 that prevents the drag.
  EXPECT_FALSE(view->MouseMove(kLeftButton, 50, 50));
}

}  // namespace
}  // namespace mv::testing
