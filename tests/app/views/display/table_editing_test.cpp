// In-place editing of the channel table.

#include <gtest/gtest.h>

#include <cmath>

#include "table_fixture.h"

namespace mv::testing {
namespace {

constexpr int32_t kBus = 0x0A000101;
constexpr int32_t kOutput = 0x0A000301;

// Opens the table over four card channels, one bus channel and one Gantner output, so that a test
// can edit rows of several families at once. The devices are placed in the document before Open.
class TableEditingTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    logger = AddTableLogger("Logger_A");
    // Channels count from 1 and the vector from 0, so cards[0] is channel 1.
    for (int16_t c = 1; c <= 4; ++c) cards.push_back(logger->Slots(1)->channels(c));
    bus = std::make_shared<TableBusNetwork>();
    bus->list.name = "Net_1";
    bus->list.channels = {Channel(kBus, 0, 0, 1, "B")};
    document->SetNodrexs(0, bus);
    gantner = std::make_shared<TableGantner>();
    gantner->list.name = "ISM";
    gantner->list.answer = true;
    gantner->list.channels = {Channel(kOutput, 0, 0, 0, "Out")};
    document->SetGantners(0, gantner);
    Open();
  }

  // Types `text` into the cell of `id` in `column` and confirms it with Enter.
  void Type(int32_t id, int32_t column, const std::string& text) {
    const int32_t row = RowOf(id);
    // An edit runs through EditRequest, EditEnding with the typed text and then EditEnded. If the
    // table refuses to open the cell, the assertion leaves this helper only; the calling test runs
    // on with the failure recorded.
    ASSERT_TRUE(view->EditRequest(row, column, 0).has_value());
    view->EditEnding(row, column, text);
    view->EditEnded();
  }
  // The cast holds because TableLogger creates its card channels as TableCardChannel. Tests need
  // that type to set interval_code.
  TableCardChannel& Card(size_t k) { return static_cast<TableCardChannel&>(*cards[k]); }

  std::shared_ptr<TableLogger> logger;
  std::vector<ChannelPtr> cards;
  std::shared_ptr<TableBusNetwork> bus;
  std::shared_ptr<TableGantner> gantner;
};

TEST_F(TableEditingTest, OnlySelectedNameIntervalDescriptionAndOutputCellsOpen) {
  const int32_t a = cards[0]->id();
  EXPECT_FALSE(view->EditRequest(RowOf(a), kColName, 0));  // not selected
  Select({a}, kColName);
  EXPECT_FALSE(view->EditRequest(-1, kColName, 0));
  EXPECT_FALSE(view->EditRequest(RowOf(a), kColName, 9));   // Tab
  EXPECT_FALSE(view->EditRequest(RowOf(a), kColName, 27));  // Esc
  // A typed character opens the cell and replaces its content, so nothing is selected and the next
  // character is added. Enter, 13 below, opens the present content with all of it selected; it is
  // empty because the card has no name yet.
  const auto typed = view->EditRequest(RowOf(a), kColName, 'x');
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->text, "x");
  EXPECT_FALSE(typed->select_all);
  EXPECT_TRUE(view->edit_in_progress());
  view->EditEnded();
  const auto whole = view->EditRequest(RowOf(a), kColName, 13);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->text, "");
  EXPECT_TRUE(whole->select_all);
  view->EditEnded();

  for (int32_t column : {kColType, kColDevice, kColBalance}) {
    Select({a}, column);
    EXPECT_FALSE(view->EditRequest(RowOf(a), column, 0)) << column;
  }
  Select({a}, kColValue);
  EXPECT_FALSE(view->EditRequest(RowOf(a), kColValue, 0));  // no output
  Select({kOutput}, kColValue);
  EXPECT_TRUE(view->EditRequest(RowOf(kOutput), kColValue, 0));
  view->EditEnded();

  // A double click suppresses edits until the next press.
  Select({a}, kColName);
  view->DoubleClick(RowOf(a), kColName);
  EXPECT_FALSE(view->EditRequest(RowOf(a), kColName, 'y'));
  grid.SetCurrentCell(RowOf(a), kColName);
  // The press lifts the block left by the double click, so the same key that was refused above now
  // opens the cell.
  view->MousePress(kLeftButton, RowOf(a), kColName, 5, 5);
  EXPECT_TRUE(view->EditRequest(RowOf(a), kColName, 'y'));
}

TEST_F(TableEditingTest, ANewNameGoesToEverySelectedShownRow) {
  Select({cards[0]->id(), cards[2]->id(), cards[3]->id()}, kColName);
  grid.SetRowVisible(RowOf(cards[3]->id()), false);  // hidden: left out
  Type(cards[0]->id(), kColName, "Gauge");
  EXPECT_EQ(cards[0]->Name(), "Gauge");
  EXPECT_EQ(cards[2]->Name(), "Gauge");
  EXPECT_EQ(cards[3]->Name(), "");
  EXPECT_EQ(Cell(cards[2]->id(), kColName), "Gauge");
  EXPECT_TRUE(document->bDocumentChanged);
  // Two channels were renamed, but the edit as a whole asks for one refresh.
  EXPECT_EQ(window.refreshes, 1);

  // Confirmed unchanged: no commit.
  document->bDocumentChanged = false;
  // The cell already reads "Gauge", so the text is the same as when the edit opened.
  Type(cards[0]->id(), kColName, "Gauge");
  EXPECT_FALSE(document->bDocumentChanged);
  EXPECT_EQ(window.refreshes, 1);

  // Descriptions likewise.
  Select({kBus}, kColDescription);
  Type(kBus, kColDescription, "north");
  EXPECT_EQ(document->GetChannelByID(kBus)->Description(), "north");
}

TEST_F(TableEditingTest, TypedIntervalsCommitAsTheTableReadsThem) {
  struct Case {
    bool hz;
    const char* text;
    double interval_ms;
  };
  // Text beginning with auto in either case, zero and negative numbers all give 0. In seconds,
  // 5000 would be 5000000 ms and is cut to 3600000, one hour; text that is no number gives the
  // same hour. In hertz the interval is 1000 divided by the number, so 0.5 gives 2000 ms.
  const Case cases[] = {
      {false, "*AUTO*", 0},      {true, "*auto*", 0},     {false, "auto 5", 0},
      {false, "0", 0},           {true, "0", 0},          {false, "-2", 0},
      {false, "5000", 3600000},  {false, "fast", 3600000}, {false, "0.5", 500},
      {true, "3", 1000.0 / 3.0}, {true, "0.5", 2000},
  };
  const int32_t a = cards[0]->id();
  for (const Case& c : cases) {
    if (view->show_hz() != c.hz) {
      PropertyBag bag;
      // Loading a bag without ShowHz selects seconds, so the property is written for hertz only.
      if (c.hz) (void)bag.WriteProperty("ShowHz", Variant(true));
      view->LoadProperties(bag);
      view->RefreshContents();
    }
    Select({a}, kColInterval);
    Type(a, kColInterval, c.text);
    EXPECT_NEAR(cards[0]->ScanInterval(), c.interval_ms, 1e-9) << c.text;
  }
  // The cell shows what was asked for: 3 Hz as 3 with two decimals.
  EXPECT_EQ(Cell(a, kColInterval), "+0.50");
  Type(a, kColInterval, "3");
  EXPECT_EQ(Cell(a, kColInterval), "+3.00");
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(TableEditingTest, IntervalsInTheUsersLocale) {
  // The old view is dropped before the separator changes, and Open then builds one under the new
  // locale.
  view.reset();
  locale.decimal_separator = ",";
  Open();
  // The empty bag selects seconds, so "0,5" means 500 ms. Read as hertz it would give 2000 ms.
  view->LoadProperties(PropertyBag());
  view->RefreshContents();
  const int32_t a = cards[0]->id();
  Select({a}, kColInterval);
  Type(a, kColInterval, "0,5");
  EXPECT_DOUBLE_EQ(cards[0]->ScanInterval(), 500);
  EXPECT_EQ(Cell(a, kColInterval), "+0,5000");
}

TEST_F(TableEditingTest, RowsThatCannotChangeGiveOneMessageNamingTheFirst) {
  cards[0]->SetName("First");
  cards[1]->SetName("Second");
  // The code only makes the channel report a refusal; the fake still stores the interval.
  Card(0).interval_code = 1000;  // its logger is logging
  Card(1).interval_code = 1003;
  view->RefreshContents();
  Select({cards[0]->id(), cards[1]->id(), cards[2]->id(), kBus}, kColInterval);
  // The table shows hertz here, so 2 becomes 500 ms.
  Type(cards[0]->id(), kColInterval, "2");
  // Two of the four rows report a code, yet one message appears, for the first of them.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0],
            "The log interval for channel 'First' can not be changed, because logging is "
            "currently active for this channel.");
  // The other rows took the interval; the parameters were held and sent once.
  EXPECT_DOUBLE_EQ(cards[2]->ScanInterval(), 500);
  EXPECT_EQ(bus->batch, (std::vector<std::string>{"hold", "send"}));
  EXPECT_TRUE(document->bDocumentChanged);

  struct Code {
    int16_t code;
    const char* starts;
  };
  // Codes 1001 to 1003 have texts of their own; 7 stands for any other code and gets the general
  // one.
  const Code codes[] = {{1001, "You must set a measurement type"},
                        {1002, "The request interval was adapted"},
                        {1003, "The requested measurement speed is too high"},
                        {7, "The log interval for channel 'First' can not be matched"}};
  for (const Code& c : codes) {
    window.messages.clear();
    Card(0).interval_code = c.code;
    Select({cards[0]->id()}, kColInterval);
    Type(cards[0]->id(), kColInterval, "2");
    ASSERT_EQ(window.messages.size(), 1u) << c.code;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(window.messages[0].rfind(c.starts, 0), 0u) << window.messages[0];
  }
}

TEST_F(TableEditingTest, OutputValuesGoToTheDocumentWithoutTheirUnit) {
  document->GetChannelByID(kOutput)->SetUnits("V");
  Select({kOutput}, kColValue);
  Type(kOutput, kColValue, "2.5 V");
  ASSERT_EQ(gantner->outputs.size(), 1u);
  EXPECT_DOUBLE_EQ(gantner->outputs[0].second, 2.5);
  Type(kOutput, kColValue, "2.5 mV");  // not a number of this channel
  EXPECT_EQ(gantner->outputs.size(), 1u);
  // The second text sent no output but still asked for a refresh, so there are two refreshes for
  // one output.
  EXPECT_EQ(window.refreshes, 2);
}

TEST_F(TableEditingTest, AnEditEndingInAnotherColumnCommitsNothing) {
  const int32_t a = cards[0]->id();
  Select({a}, kColName);
  ASSERT_TRUE(view->EditRequest(RowOf(a), kColName, 0));
  view->SelectRows(kColDescription);  // the current column moved meanwhile
  view->EditEnding(RowOf(a), kColName, "Other");
  // EditEnding alone closes the edit, even when it commits nothing.
  EXPECT_FALSE(view->edit_in_progress());
  EXPECT_EQ(cards[0]->Name(), "");
  EXPECT_EQ(window.refreshes, 0);
}

}  // namespace
}  // namespace mv::testing
