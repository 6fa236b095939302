// The channel table's rows: one per channel of every device family, the
// columns, sorting, hidden rows and the view record.

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/server_types.h"
#include "table_fixture.h"

namespace mv::testing {
namespace {

// Fills a document with simulated devices, opens the table over the in-memory grid and compares
// cells, row visibility and the stored record with expected values. Devices added before Open()
// are listed by its first fill; later changes to the document are followed by RefreshContents().
// Rows move with the sort, so a channel is looked up by its identifier through FindRow(), which
// RowOf() and Cell() rely on. The save and load cases store into a PropertyBag, replace the view
// and the grid, and load the bag before the devices are added again.
int32_t Long(const PropertyBag& bag, const char* key, int32_t fallback) {
  int32_t value = fallback;
  (void)bag.ReadProperty(key, Variant(fallback)).ToInt32(&value);
  return value;
}

// Fixed identifiers let a test name a row directly and still match after the devices are built a
// second time. Logger and virtual channels get theirs from the document, so tests read those back.
constexpr int32_t kBus1 = 0x0A000101;
constexpr int32_t kBus2 = 0x0A000102;
constexpr int32_t kMeasuring = 0x0A000201;
constexpr int32_t kGantner = 0x0A000301;
constexpr int32_t kGate1 = 0x0A000401;
constexpr int32_t kGate2 = 0x0A000402;

class TableRowsTest : public TableFixture {
 protected:
  // One configuration with devices of every family.
  void AddEveryFamily() {
    logger = AddTableLogger("Logger_A");
    const ChannelPtr first = logger->Slots(1)->channels(1);
    first->SetName("Force");
    first->SetDescription("Left beam");
    // 500 ms is shown as 1000 / 500 = "+2.00" Hz, or as "+0.5000" once the table shows seconds.
    first->PutScanInterval(500);
    first->SetUnits("kN");
    first->SetCurrentValue(12.5);
    first->SetBalanceValue(0.25);
    first->SetBalanceUnits("kN");
    first->SetBalanceUse(false);
    first->SetTareUse(true);

    auto bus = std::make_shared<TableBusNetwork>();
    bus->list.name = "Net_1";
    // The first channel has no name, so its row shows one made up from its position,
    // "Channel_A1.2", with the same 1 and 2 as its Slot and Channel cells. The last field of the
    // details tells whether the channel measures: both have 100 ms, but only the first shows 10
    // Hz, the second 0.
    bus->list.channels = {Channel(kBus1, 0, 1, 2, ""), Channel(kBus2, 1, 3, 0, "Pressure")};
    bus->details[kBus1] = ChannelDetails{"Strain", "north", 100, true};
    bus->details[kBus2] = ChannelDetails{"Voltage", "", 100, false};
    document->SetNodrexs(0, bus);

    auto measuring = std::make_shared<TableMeasuringSystem>();
    measuring->list.name = "Cor_1";
    measuring->list.channels = {Channel(kMeasuring, 0, 2, 3, "Strain_3", 1)};
    measuring->details[kMeasuring] = ChannelDetails{"Quarter bridge", "gauge", 1000, false};
    document->SetTR5120s(0, measuring);

    auto gantner = std::make_shared<TableGantner>();
    gantner->list.name = "ISM";
    gantner->list.channels = {Channel(kGantner, 0, 0, 0, "G1")};
    // The trailing 4 is what the Slot cell shows; 250 ms gives 1000 / 250 = 4 Hz, so both cells
    // read 4 for different reasons.
    gantner->details[kGantner] = ChannelDetails{"Temperature", "oven", 250, true, 4};
    document->SetGantners(0, gantner);

    auto gate = std::make_shared<TableEGate>();
    gate->list.name = "Gate_1";
    gate->list.channels = {Channel(kGate1, 0, 0, 0, "E1"), Channel(kGate2, 0, 0, 0, "E2")};
    // For the e.gate the rate comes from the last field, 5 Hz or 0.2 s, while the interval field
    // stays 0. The field before it is the module: 2 becomes the slot, and the 0 of the second
    // channel keeps that channel out of the table.
    gate->details[kGate1] = ChannelDetails{"Current", "pump", 0, true, 2, 5};
    gate->details[kGate2] = ChannelDetails{"Current", "", 0, true, 0, 5};
    document->SetEGates(0, gate);

    std::string error;
    // AddFormula() writes the new channel's identifier to virtual_id. A failing ASSERT leaves only
    // this helper, so the calling test would carry on with an incomplete document.
    ASSERT_TRUE(Virtual().AddFormula("Sum", "1+1", &virtual_id, &error)) << error;
    // An interval of 0 reads "*AUTO*" for a virtual channel, in Hz and in seconds alike, unlike
    // the zero of a bus channel that does not measure.
    Virtual().SetInterval(virtual_id, 0);
  }

  std::shared_ptr<TableLogger> logger;
  // Stays 0 until AddEveryFamily() has created the formula channel.
  int32_t virtual_id = 0;
};

TEST_F(TableRowsTest, ShowsOneRowPerChannelOfEveryFamilyWithItsCellTexts) {
  AddEveryFamily();
  Open();
  // Six logger card channels, two bus-network channels, one measuring-system
  // channel, one Gantner channel, one e.gate channel (the other has no
  // module) and one virtual channel.
  EXPECT_EQ(grid.RowCount(), 12);
  EXPECT_EQ(view->FindRow(kGate2), -1);

  const int32_t force = logger->Slots(1)->channels(1)->id();
  // Values carry five digits, so 12.5 becomes "+12.500" and 0.25 becomes "+0.2500". Tare is
  // switched on but has no value, hence "N/A"; the use flags affect the text colour, not the text.
  EXPECT_EQ(Cells(force), (std::vector<std::string>{
                              "Force", "", "Full bridge", "Logger_A", "1", "1", "+2.00",
                              "+12.500 kN", "+0.2500 kN", "N/A", "N/A", "N/A", "Left beam"}));
  EXPECT_EQ(grid.CellTextColor(RowOf(force), kColBalance), kCellGrey);  // balancing off
  EXPECT_EQ(grid.CellTextColor(RowOf(force), kColTare), kCellBlack);
  const int32_t last_card = logger->Slots(2)->channels(2)->id();
  EXPECT_EQ(Cell(last_card, kColSlot), "2");
  EXPECT_EQ(Cell(last_card, kColChannel), "2");

  EXPECT_EQ(Cells(kBus1), (std::vector<std::string>{"Channel_A1.2", "", "Strain", "Net_1", "1",
                                                     "2", "+10.00", "N/A", "N/A", "N/A", "N/A",
                                                     "N/A", "north"}));
  // A bus-network channel that does not measure shows the interval 0.
  EXPECT_EQ(Cell(kBus2, kColInterval), "+0.00");
  EXPECT_EQ(Cell(kBus2, kColSlot), "3");
  EXPECT_EQ(Cell(kBus2, kColChannel), "0");

  EXPECT_EQ(Cells(kMeasuring),
            (std::vector<std::string>{"Strain_3", "", "Quarter bridge", "Cor_1 TR-8 2", "12",
                                      "3.1", "+0.00", "N/A", "N/A", "N/A", "N/A", "N/A",
                                      "gauge"}));
  EXPECT_EQ(grid.CellItemData(RowOf(kMeasuring), kColSlot), 12);  // the module's slot

  EXPECT_EQ(Cells(kGantner), (std::vector<std::string>{"G1", "", "Temperature", "ISM", "4", "1",
                                                        "+4.00", "N/A", "N/A", "N/A", "N/A",
                                                        "N/A", "oven"}));
  EXPECT_EQ(Cells(kGate1), (std::vector<std::string>{"E1", "", "Current", "Gate_1", "2", "1",
                                                      "+5.00", "N/A", "N/A", "N/A", "N/A", "N/A",
                                                      "pump"}));
  EXPECT_EQ(Cells(virtual_id), (std::vector<std::string>{"Sum", "", "Formula", "Virtual", "0",
                                                          "1", "*AUTO*", "N/A", "N/A", "N/A",
                                                          "N/A", "N/A", ""}));
  EXPECT_EQ(grid.CellTextColor(RowOf(virtual_id), kColBalance), kCellGrey);

  // Every row carries its identifier in the Name, Device and Channel cells.
  for (int32_t row = 1; row <= grid.RowCount(); ++row) {
    // Going from row to identifier and back must end at the same row. Two rows with one identifier
    // would fail here, since FindRow() can return only one of them.
    const int32_t id = grid.CellItemData(row, kColName);
    EXPECT_EQ(grid.CellItemData(row, kColDevice), id);
    EXPECT_EQ(grid.CellItemData(row, kColChannel), id);
    EXPECT_EQ(view->FindRow(id), row);
  }
}

TEST_F(TableRowsTest, IntervalsShowSecondsAfterARecordWithoutShowHz) {
  AddEveryFamily();
  Open();
  EXPECT_EQ(grid.ColumnHeader(kColInterval), "Frequency [Hz]");
  // An empty record has no ShowHz entry and this switches the table to seconds, although a newly
  // opened table shows Hz. The header follows at once; the cells are read after a refresh.
  view->LoadProperties(PropertyBag());
  EXPECT_EQ(grid.ColumnHeader(kColInterval), "Interval [sec]");
  view->RefreshContents();
  EXPECT_EQ(Cell(logger->Slots(1)->channels(1)->id(), kColInterval), "+0.5000");
  EXPECT_EQ(Cell(kBus1, kColInterval), "+0.1000");
  EXPECT_EQ(Cell(kBus2, kColInterval), "+0.0000");
  // The e.gate's 5 Hz turned into seconds: 1 / 5 = 0.2.
  EXPECT_EQ(Cell(kGate1, kColInterval), "+0.2000");
  EXPECT_EQ(Cell(virtual_id, kColInterval), "*AUTO*");
}

TEST_F(TableRowsTest, ColumnsAreMadeOnceWithTheirHeaders) {
  Open();
  ASSERT_EQ(grid.ColumnCount(), kChannelTableColumns);
  EXPECT_EQ(grid.ColumnHeader(kColName), "Name");
  EXPECT_EQ(grid.ColumnHeader(kColLog), "Log");
  EXPECT_EQ(grid.ColumnHeader(kColSlot), "Slot #");
  EXPECT_EQ(grid.ColumnHeader(kColDescription), "Description");
  // The trailing blanks of the header text widen the column.
  EXPECT_GT(grid.ColumnWidth(kColName), grid.ColumnWidth(kColLog));
  EXPECT_EQ(view->width_entry(kColName), grid.ColumnWidth(kColName));
}

TEST_F(TableRowsTest, AnEmptyConfigurationLeavesNoRowsAndShrinkingDropsTheLastRows) {
  AddEveryFamily();
  Open();
  ASSERT_EQ(grid.RowCount(), 12);
  // Removing the network takes its two channels with it: 12 - 2 = 10 rows.
  document->SetNodrexs(0, nullptr);
  view->RefreshContents();
  EXPECT_EQ(grid.RowCount(), 10);
  EXPECT_EQ(view->FindRow(kBus1), -1);
  ASSERT_TRUE(document->Cleanup());
  view->RefreshContents();
  EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(TableRowsTest, SortsByDeviceFirstAndByAClickedColumnOnItsSecondClick) {
  AddEveryFamily();
  Open();
  // By the Device column's identifiers, ascending: the virtual channels'
  // source comes before the program's own (the loggers), then the others.
  EXPECT_EQ(grid.CellText(1, kColDevice), "Virtual");
  EXPECT_EQ(grid.CellText(2, kColDevice), "Logger_A");
  EXPECT_EQ(view->sort_column(), kColDevice);

  view->ColumnClick(kColName);  // selects the column
  EXPECT_EQ(view->current_column(), kColName);
  EXPECT_EQ(view->sort_column(), kColDevice);
  view->ColumnClick(kColName);  // sorts by it
  EXPECT_EQ(view->sort_column(), kColName);
  EXPECT_TRUE(view->sort_order());
  // "Sum" sorts after "Strain_3" because they first differ at the second letter, where u follows
  // t.
  EXPECT_EQ(grid.CellText(grid.RowCount(), kColName), "Sum");
  EXPECT_EQ(grid.CellText(grid.RowCount() - 1, kColName), "Strain_3");
  view->ColumnClick(kColName);  // again: descending
  EXPECT_FALSE(view->sort_order());
  EXPECT_EQ(grid.CellText(1, kColName), "Sum");
  // The row map follows the sort.
  EXPECT_EQ(grid.CellText(view->FindRow(kGantner), kColName), "G1");

  // The Log column is selected but never sorts.
  view->ColumnClick(kColLog);
  view->ColumnClick(kColLog);
  EXPECT_EQ(view->sort_column(), kColName);
  EXPECT_EQ(view->current_column(), kColLog);
}

TEST_F(TableRowsTest, TheViewRecordRoundTrips) {
  AddEveryFamily();
  Open();
  view->ColumnClick(kColName);
  view->ColumnClick(kColName);
  view->ColumnClick(kColName);  // descending by name
  Select({kBus1, kGantner}, kColName);
  (void)view->HandleMenuCommand("mnuChannelsHide_Click");
  grid.SetColumnWidth(kColDevice, 0);  // dragged closed

  PropertyBag bag;
  view->StoreProperties(bag);
  std::string section;
  ASSERT_TRUE(SUCCEEDED(bag.ReadProperty("Section", Variant("")).ToString(&section)));
  EXPECT_EQ(section, "WindowChannelView");
  EXPECT_TRUE(bag.ReadProperty("ShowHz", Variant(false)).Bool());
  EXPECT_EQ(Long(bag, "SortColumn", 0), kColName);
  EXPECT_FALSE(bag.ReadProperty("SortOrder", Variant(true)).Bool());
  // Column 3 is Device. A closed column is stored as its former width with a minus sign, so the
  // width can come back later. The value has to be below -1, because -1 in a record means "leave
  // the width alone".
  EXPECT_LT(Long(bag, "ColWidth_3", -1), -1);
  EXPECT_FALSE(bag.Contains("ColWidth_12"));  // the description's width is not kept
  EXPECT_EQ(Long(bag, "HiddenRows", 0), 2);

  // Opening the configuration again: the table is opened before the devices
  // are read, then restored from its record; the fill after that applies it.
  view.reset();
  // The view holds a pointer to this grid, so it is destroyed before the grid's contents are
  // replaced. The assignment keeps the object's address, which Open() hands to the next view.
  grid = MemoryChannelGrid();
  ASSERT_TRUE(document->Cleanup());
  Open();
  // Widths apply right away, as the columns exist already. The hidden rows are kept as identifiers
  // until a fill brings their channels.
  view->LoadProperties(bag);
  EXPECT_EQ(grid.ColumnWidth(kColDevice), 0);
  AddEveryFamily();
  view->RefreshContents();
  EXPECT_TRUE(view->show_hz());
  EXPECT_EQ(view->sort_column(), kColName);
  EXPECT_FALSE(view->sort_order());
  EXPECT_FALSE(grid.RowVisible(RowOf(kBus1)));
  EXPECT_FALSE(grid.RowVisible(RowOf(kGantner)));
  EXPECT_TRUE(grid.RowVisible(RowOf(kGate1)));
  EXPECT_TRUE(view->rows_hidden());
  PropertyBag again;
  view->StoreProperties(again);
  EXPECT_EQ(Long(again, "HiddenRows", 0), 2);

  // The hidden rows act at the first fill only.
  (void)view->HandleMenuCommand("mnuChannelsShowAll_Click");
  // A refresh must not hide the rows again from the loaded record after the user has shown them
  // all.
  view->RefreshContents();
  EXPECT_TRUE(grid.RowVisible(RowOf(kBus1)));
}

TEST_F(TableRowsTest, AHiddenLastRowStaysHiddenAfterSaveAndLoad) {
  AddEveryFamily();
  Open();
  const int32_t last = grid.RowCount();
  ASSERT_GT(last, 1);
  const int32_t last_id = grid.CellItemData(last, kColDevice);
  view->ColumnClick(kColName);  // the column whose selection the commands take
  Select({last_id}, kColName);
  (void)view->HandleMenuCommand("mnuChannelsHide_Click");
  ASSERT_FALSE(grid.RowVisible(last));

  PropertyBag bag;
  view->StoreProperties(bag);
  EXPECT_EQ(Long(bag, "HiddenRows", 0), 1);
  // The entries count from 0 and hold the channel's identifier, not its row number, so they still
  // fit when the rows are ordered differently after loading.
  EXPECT_EQ(Long(bag, "HideRow_0", 0), last_id);

  view.reset();
  grid = MemoryChannelGrid();
  ASSERT_TRUE(document->Cleanup());
  Open();
  view->LoadProperties(bag);
  AddEveryFamily();
  view->RefreshContents();
  EXPECT_EQ(grid.RowCount(), last);
  EXPECT_FALSE(grid.RowVisible(RowOf(last_id)));
  for (int32_t row = 1; row < last; ++row) {
    if (row != RowOf(last_id)) {
      EXPECT_TRUE(grid.RowVisible(row)) << row;
    }
  }
}

TEST_F(TableRowsTest, RecordWidthEntriesFollowTheirRules) {
  Open();
  // Read before the record is loaded, because the -1 entry must leave exactly this width in place.
  const int32_t device_width = grid.ColumnWidth(kColDevice);
  PropertyBag bag;
  (void)bag.WriteProperty("ColWidth_3", Variant(int16_t{-1}));
  (void)bag.WriteProperty("ColWidth_4", Variant(int16_t{-120}));
  (void)bag.WriteProperty("ColWidth_5", Variant(int16_t{0}));
  (void)bag.WriteProperty("SortColumn", Variant(int16_t{99}));
  // The table has 13 columns, so a sort column of 99 is ignored and the sort stays on Device.
  view->LoadProperties(bag);
  EXPECT_EQ(grid.ColumnWidth(kColDevice), device_width);  // -1: unchanged
  EXPECT_EQ(grid.ColumnWidth(kColSlot), 0);                // hidden, 120 remembered
  EXPECT_EQ(view->width_entry(kColSlot), -120);
  EXPECT_EQ(grid.ColumnWidth(kColChannel), 0);  // a width of 0 is a width
  EXPECT_EQ(view->width_entry(kColChannel), 0);
  EXPECT_EQ(view->sort_column(), kColDevice);  // a column the table lacks
}

TEST_F(TableRowsTest, WithoutTheServerTheTableSaysSoAndStillLists) {
  AddEveryFamily();
  Open(false);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0],
            "Error on DataShare (ChannelView): -2147221164 the server cannot be started");
  EXPECT_FALSE(view->has_server());
  EXPECT_EQ(grid.RowCount(), 12);
  // -1 differs from the icon 0 of a channel the server does not archive: without a server the
  // state is unknown.
  EXPECT_EQ(grid.CellIcon(1, kColLog), -1);  // the Log column stays unset
}

}  // namespace
}  // namespace mv::testing

namespace mv::testing {
namespace {

// A bus network whose control fails while its channels are listed.
class FailingBusNetwork final : public FakeBusNetwork {
 public:
  // Throws instead of returning an empty list, which would look like a network without channels
  // and let the fill finish normally.
  void GetAllChannelIDs(std::vector<int32_t>*) override {
    throw std::runtime_error("the control does not answer");
  }
};

TEST_F(TableRowsTest, AFillThatADeviceEndsLeavesTheGridRepainting) {
  logger = AddTableLogger("Logger_A");
  Open();
  ASSERT_EQ(grid.RowCount(), 6);
  document->SetNodrexs(0, std::make_shared<FailingBusNetwork>());
  const int32_t repaints = grid.repaints();
  // The exception must end inside RefreshContents(); if it got out, the test would fail here.
  // Repainting is switched back on and the grid repaints once, with the logger's six rows (4 + 2)
  // still in place.
  view->RefreshContents();
  EXPECT_TRUE(grid.Redraw());
  EXPECT_EQ(grid.repaints(), repaints + 1);
  EXPECT_EQ(grid.RowCount(), 6);  // the rows written so far stay
}

}  // namespace
}  // namespace mv::testing
