// Live values, the row update and the Log column of the channel table.

#include <gtest/gtest.h>

#include "common/server_types.h"
#include "table_fixture.h"

namespace mv::testing {
namespace {

constexpr int32_t kBus = 0x0A000101;
constexpr int32_t kOutput = 0x0A000301;
constexpr int32_t kQuiet = 0x0A000302;

class TableValuesTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    logger = AddTableLogger("Logger_A");
    card = logger->Slots(1)->channels(1);
    card->SetUnits("V");
    card->PutScanInterval(1000);
    second = logger->Slots(1)->channels(2);
    auto bus = std::make_shared<TableBusNetwork>();
    bus->list.name = "Net_1";
    bus->list.channels = {Channel(kBus, 0, 0, 1, "B")};
    bus->details[kBus] = ChannelDetails{"Strain", "", 100, false};  // not measuring
    document->SetNodrexs(0, bus);
    gantner = std::make_shared<TableGantner>();
    gantner->list.name = "ISM";
    gantner->list.answer = true;  // its channels are outputs
    gantner->list.channels = {Channel(kOutput, 0, 0, 0, "Out")};
    document->SetGantners(0, gantner);
  }

  // One batch of the server.
  void Batch(const std::vector<int32_t>& ids, const std::vector<double>& values,
             const std::vector<uint8_t>& qualities) {
    const std::vector<int64_t> times(ids.size(), 0);
    table_server->events->OnNewMeasValues(ids, values, times, qualities);
  }

  std::shared_ptr<TableLogger> logger;
  ChannelPtr card;
  ChannelPtr second;
  std::shared_ptr<TableGantner> gantner;
};

TEST_F(TableValuesTest, RegistersItsOwnSinkAndLetsGoOnClosing) {
  Open();
  ASSERT_NE(table_server->events, nullptr);
  EXPECT_EQ(table_server->registered_mask, 10);
  EXPECT_EQ(table_server->registered_interval, 100);
}

TEST_F(TableValuesTest, ABatchShowsTheLastValueOfEachRunInOrder) {
  Open();
  const int32_t a = card->id();
  const int32_t b = second->id();
  // A, A, B, A: the second A, then B, then the last A are shown.
  Batch({a, a, b, a}, {1, 2, 3, 4}, {192, 192, 192, 192});
  EXPECT_EQ(Cell(a, kColValue), "+4.0000 V");
  EXPECT_EQ(Cell(b, kColValue), "+3.0000 -");
  EXPECT_DOUBLE_EQ(card->CurrentValue(), 4);
  // The card channel's type is read again with each value.
  static_cast<TableCardChannel&>(*card).type = "Half bridge";
  Batch({a}, {5}, {192});
  EXPECT_EQ(Cell(a, kColType), "Half bridge");
  // A channel no row shows, or no device has, is dropped.
  Batch({0x0B000001}, {1}, {192});
}

TEST_F(TableValuesTest, ValueColoursFollowTheQuality) {
  Open();
  const int32_t a = card->id();
  struct Case {
    uint8_t quality;
    uint32_t colour;
    const char* text;
  };
  const Case cases[] = {
      {192, kCellBlack, "+1.0000 V"}, {224, kCellBlack, "+1.0000 V"},  // 0x20 cleared
      {3, kCellGrey, "+1.0000 V"},    {64, kCellRed, "+1.0000 V"},
      {28, kCellBlack, "+1.0000 V"},  {0, kCellRed, "+1.0000 V"},
      {11, kCellRed, "<DISCON.>"},
  };
  for (const Case& c : cases) {
    Batch({a}, {1}, {c.quality});
    EXPECT_EQ(grid.CellTextColor(RowOf(a), kColValue), c.colour) << int{c.quality};
    EXPECT_EQ(Cell(a, kColValue), c.text) << int{c.quality};
  }
  // A writable channel shows blue whatever the quality, also disconnected.
  Batch({kOutput}, {2}, {11});
  EXPECT_EQ(Cell(kOutput, kColValue), "<DISCON.>");
  EXPECT_EQ(grid.CellTextColor(RowOf(kOutput), kColValue), kCellBlue);
}

TEST_F(TableValuesTest, RepaintsAtMostEveryHalfSecondOnAMonotonicClock) {
  Open();
  const int32_t a = card->id();
  const int32_t before = grid.repaints();
  Batch({a}, {1}, {192});  // the first batch repaints
  EXPECT_TRUE(grid.Redraw());
  clock.AdvanceMillis(300);
  Batch({a}, {2}, {192});  // 300 ms later: written, not shown yet
  EXPECT_FALSE(grid.Redraw());
  EXPECT_EQ(Cell(a, kColValue), "+2.0000 V");
  clock.AdvanceMillis(201);
  Batch({a}, {3}, {192});  // 501 ms after the last repaint
  EXPECT_TRUE(grid.Redraw());
  EXPECT_EQ(grid.repaints(), before + 2);

  // The wall clock set back an hour does not stop the repaints.
  clock.Set(clock.Now() - 36'000'000'000ull);
  clock.AdvanceMillis(600);
  Batch({a}, {4}, {192});
  EXPECT_TRUE(grid.Redraw());
}

TEST_F(TableValuesTest, AnEditInProgressKeepsRepaintingOn) {
  Open();
  Select({card->id()}, kColName);
  ASSERT_TRUE(view->EditRequest(RowOf(card->id()), kColName, 0).has_value());
  clock.AdvanceMillis(100);
  Batch({card->id()}, {1}, {192});
  clock.AdvanceMillis(100);
  Batch({card->id()}, {2}, {192});
  EXPECT_TRUE(grid.Redraw());
}

TEST_F(TableValuesTest, UpdateValuesRewritesBalanceTareAndPeaks) {
  Open();
  const int32_t a = card->id();
  card->SetCurrentValue(1.5);
  card->SetBalanceValue(0.02);
  card->SetBalanceUnits("V");  // the channel's unit: its own format
  card->SetBalanceUse(true);
  card->SetTareValue(0.02);
  card->SetTareUnits("mV/V");  // another unit: exponent from the value
  card->SetTareUse(false);
  card->SetPeakValueLow(-2);
  card->SetPeakValueHigh(NoValue);
  view->UpdateValues(a);
  EXPECT_EQ(Cell(a, kColValue), "+1.5000 V");
  EXPECT_EQ(Cell(a, kColBalance), "+0.0200 V");
  EXPECT_EQ(Cell(a, kColTare), "+20.000 mmV/V");
  EXPECT_EQ(grid.CellTextColor(RowOf(a), kColBalance), kCellBlack);
  EXPECT_EQ(grid.CellTextColor(RowOf(a), kColTare), kCellGrey);
  EXPECT_EQ(Cell(a, kColLowPeak), "-2.0000 V");
  EXPECT_EQ(Cell(a, kColHighPeak), "N/A");
  // An identifier without a channel or a row changes nothing.
  view->UpdateValues(0x0B000001);
}

TEST_F(TableValuesTest, TheLogColumnShowsWhatTheServerArchives) {
  logged = {card->id(), kBus, kOutput};
  // The bus channel's interval reads 0: never shown as logged.
  Open();
  view->LoadProperties(PropertyBag());  // seconds
  view->RefreshContents();
  EXPECT_EQ(grid.CellIcon(RowOf(card->id()), kColLog), 1);
  EXPECT_EQ(grid.CellItemData(RowOf(card->id()), kColLog), 1);
  EXPECT_EQ(grid.CellIcon(RowOf(second->id()), kColLog), 0);
  EXPECT_EQ(grid.CellIcon(RowOf(kBus), kColLog), 0);
  EXPECT_EQ(Cell(kBus, kColInterval), "+0.0000");

  table_server->archiving_disabled = true;
  table_server->events->OnNewLogStatus(1, 0, -1);
  EXPECT_EQ(grid.CellIcon(RowOf(card->id()), kColLog), 0);
  EXPECT_EQ(grid.CellItemData(RowOf(card->id()), kColLog), -1);
}

TEST_F(TableValuesTest, TheLogColumnReadsIntervalsInTheLocaleTheyWereWrittenIn) {
  locale.decimal_separator = ",";
  logged = {card->id(), second->id()};
  second->PutScanInterval(0);
  Open();
  view->LoadProperties(PropertyBag());  // seconds: "+1,0000" and "+0,0000"
  view->RefreshContents();
  EXPECT_EQ(Cell(card->id(), kColInterval), "+1,0000");
  EXPECT_EQ(grid.CellIcon(RowOf(card->id()), kColLog), 1);
  EXPECT_EQ(grid.CellIcon(RowOf(second->id()), kColLog), 0);
}

}  // namespace
}  // namespace mv::testing
