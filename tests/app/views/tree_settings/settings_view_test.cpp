#include "app/views/tree_settings/settings_view.h"

#include <gtest/gtest.h>

#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/views/tree_settings/grid_paste_text.h"
#include "app/views/tree_settings/parameter_cell_text.h"
#include "settings_view_fakes.h"

namespace mv::testing {
namespace {

constexpr int32_t kRange = 1500;   // F, group 400
constexpr int32_t kUnit = 1600;    // I, group 400
constexpr int32_t kMode = 1601;    // C, group 400
constexpr int32_t kInput = 1610;   // M, group 400
constexpr int32_t kSensor = 1620;  // s, group 400
constexpr int32_t kNumber = 100;   // F, group 100

std::vector<FakeParameter> FullParameters(float range) {
  return {
      {kNumber, "100;Number;F;0;1000", 7, ""},
      {kRange, "1500;Range;F;0.5;5000", range, ""},
      {kUnit, "1600;Unit;I;0;1;NO;YES", 1, ""},
      {kMode, "1601;Mode;C;0;2;0;Low;10;Mid;20;High", 10, ""},
      {kInput, "1610;Input;M", 2, ""},
      {kSensor, "1620;Sensor;s", 0, "SG 350"},
  };
}

// A logger with four channels (slot 1) of the full parameter set, values
// of the range 1000, 2000, 3000, 4000, and two channels (slot 2) of a second
// type that has only the unit.
class SettingsViewTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    logger = AddLogger("L");
    const auto slot1 = logger->Slots(1);
    for (int16_t c = 1; c <= 4; ++c) {
      Put(slot1, c,
          std::make_shared<ParamChannel>(slot1->id() + c, "A" + std::to_string(c), 1,
                                         std::vector<int32_t>{400, 100},
                                         FullParameters(1000.0f * c), &log));
    }
    const auto slot2 = logger->Slots(2);
    for (int16_t c = 1; c <= 2; ++c) {
      Put(slot2, c,
          std::make_shared<ParamChannel>(slot2->id() + c, "B" + std::to_string(c), 2,
                                         std::vector<int32_t>{400},
                                         std::vector<FakeParameter>{{kUnit, "1600;U;I;0;1;N;Y", 0, ""}},
                                         &log));
    }
  }
  void TearDown() override {
    view.reset();
    DocumentFixture::TearDown();
  }
  void Put(const std::shared_ptr<clsSlot>& slot, int16_t c, std::shared_ptr<ParamChannel> ch) {
    channels.push_back(ch);
    slot->SetChannels(c, ch);
  }
  void MakeView() { view = std::make_unique<SettingsView>(document.get(), &grid, &window, &host); }
  int32_t Column(int32_t id) const { return view->columns().Find(id)->Number; }
  ParamChannel& Channel(int i) { return *channels[i]; }

  std::shared_ptr<FakeLogger> logger;
  std::vector<std::shared_ptr<ParamChannel>> channels;
  std::vector<std::string> log;
  MemoryParamGrid grid;
  FakeSettingsWindow window;
  FakeSettingsHost host;
  std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, RowsColumnsAndGroupsFollowTheChannels) {
  MakeView();
  ASSERT_EQ(7, grid.Rows());
  EXPECT_EQ(1, grid.FixedRows());
  EXPECT_EQ("A1", grid.TextMatrix(1, 0));
  EXPECT_EQ("B2", grid.TextMatrix(6, 0));
  EXPECT_EQ(Channel(0).id(), grid.RowData(1));
  // Columns in ascending id order, each parameter once.
  ASSERT_EQ(6, view->columns().Count());
  EXPECT_EQ(1, Column(kNumber));
  EXPECT_EQ(2, Column(kRange));
  EXPECT_EQ(6, Column(kSensor));
  EXPECT_EQ("Name", grid.TextMatrix(0, 0).substr(0, 4));
  EXPECT_EQ("Range ", grid.TextMatrix(0, 2));
  // Groups ascending; only Range starts selected, so General's column hides.
  ASSERT_EQ(2u, window.groups.size());
  EXPECT_EQ("General", window.groups[0].name);
  EXPECT_FALSE(window.groups[0].selected);
  EXPECT_EQ("Range", window.groups[1].name);
  EXPECT_TRUE(window.groups[1].selected);
  EXPECT_EQ(0, grid.ColWidth(Column(kNumber)));
  EXPECT_GT(grid.ColWidth(Column(kRange)), 30);
  EXPECT_EQ(5, view->VisibleColumns());
  // Hiding a group and showing it again restores the width it had.
  grid.SetColWidth(Column(kRange), 1234);
  view->GroupClicked(1, false);
  EXPECT_EQ(0, grid.ColWidth(Column(kRange)));
  EXPECT_EQ(0, view->VisibleColumns());
  view->GroupClicked(1, true);
  EXPECT_EQ(1234, grid.ColWidth(Column(kRange)));
  // A refill with the same parameters keeps the widths the user set.
  view->RefreshContents();
  EXPECT_EQ(1234, grid.ColWidth(Column(kRange)));
  EXPECT_EQ(1, grid.format_sets);
}

TEST_F(SettingsViewTest, RowsGoLoggersThenMeasuringSystemsThenBusNetworks) {
  auto bus = std::make_shared<FakeBusNetwork>();
  bus->list.channels = {DocumentFixture::Channel(0x01000001, 0, 1, 0, "Bus")};
  auto system = std::make_shared<FakeMeasuringSystem>();
  system->list.channels = {DocumentFixture::Channel(0x02000001, 0, 1, 0, "Module")};
  auto gantner = std::make_shared<FakeGantner>();
  gantner->list.channels = {DocumentFixture::Channel(0x03000001, 0, 0, 1, "Ism")};
  document->SetNodrexs(0, bus);
  document->SetTR5120s(1, system);
  document->SetGantners(0, gantner);
  MakeView();
  ASSERT_EQ(9, grid.Rows());
  EXPECT_EQ("B2", grid.TextMatrix(6, 0));
  EXPECT_EQ("Module", grid.TextMatrix(7, 0));
  EXPECT_EQ(0x02000001, grid.RowData(7));
  EXPECT_EQ("Bus", grid.TextMatrix(8, 0));
  // Their channels describe no parameters here: every cell is grey.
  EXPECT_EQ(kGreyCellColor, grid.CellBackColor(8, Column(kRange)));
}

TEST_F(SettingsViewTest, CellTextsByTypeWithGreyCells) {
  Channel(1).Find(kUnit)->value = 5;   // no text for 5
  Channel(1).Find(kMode)->value = 15;  // no entry valued 15
  MakeView();
  EXPECT_EQ(PrefixedNumberText(1000, Program().locale), grid.TextMatrix(1, Column(kRange)));
  EXPECT_EQ("YES", grid.TextMatrix(1, Column(kUnit)));
  EXPECT_EQ("Mid", grid.TextMatrix(1, Column(kMode)));
  EXPECT_EQ("Half", grid.TextMatrix(1, Column(kInput)));
  EXPECT_EQ("SG 350", grid.TextMatrix(1, Column(kSensor)));
  // Free text is grey even where it shows a text.
  EXPECT_EQ(kGreyCellColor, grid.CellBackColor(1, Column(kSensor)));
  EXPECT_EQ(kDefaultCellColor, grid.CellBackColor(1, Column(kRange)));
  // Values without a text: empty and grey.
  EXPECT_EQ("", grid.TextMatrix(2, Column(kUnit)));
  EXPECT_EQ(kGreyCellColor, grid.CellBackColor(2, Column(kUnit)));
  EXPECT_EQ("", grid.TextMatrix(2, Column(kMode)));
  // The second family lacks the range: empty and grey; its unit has its
  // own description's texts? No: the description met first stays.
  EXPECT_EQ("", grid.TextMatrix(5, Column(kRange)));
  EXPECT_EQ(kGreyCellColor, grid.CellBackColor(5, Column(kRange)));
  EXPECT_EQ("NO", grid.TextMatrix(5, Column(kUnit)));
  EXPECT_EQ("Unit ", grid.TextMatrix(0, Column(kUnit)));
}

TEST_F(SettingsViewTest, RefreshWritesOnlyChangedValues) {
  MakeView();
  Channel(2).Find(kMode)->value = 20;
  Channel(0).Find(kSensor)->text = "SG 120";
  grid.text_writes = 0;
  view->Tick();
  EXPECT_EQ("High", grid.TextMatrix(3, Column(kMode)));
  EXPECT_EQ("SG 120", grid.TextMatrix(1, Column(kSensor)));
  // The changed mode, the changed text and the channel-list cells of the
  // four full rows.
  EXPECT_EQ(2 + 4, grid.text_writes);
  // A coded value outside the list keeps the cell's text at a refresh.
  Channel(2).Find(kMode)->value = 15;
  view->Tick();
  EXPECT_EQ("High", grid.TextMatrix(3, Column(kMode)));
  // No shown parameter column: no refresh.
  view->GroupClicked(1, false);
  grid.text_writes = 0;
  Channel(0).Find(kRange)->value = 1;
  view->Tick();
  EXPECT_EQ(0, grid.text_writes);
}

TEST_F(SettingsViewTest, CommitSetsEverySelectedRowBeforeAnySend) {
  MakeView();
  const int32_t col = Column(kRange);
  // Rows 2 to 5 selected from the bottom up; row 5's family lacks the range.
  grid.Select(5, col, 2, col);
  view->LeftPress(GridPress::kParameterCell);
  view->LeftPress(GridPress::kParameterCell);
  EXPECT_EQ(CellEditor::Kind::kNone, window.editor.kind);  // row 5 is grey
  grid.Select(2, col, 5, col);
  view->KeyPress('2');
  ASSERT_EQ(CellEditor::Kind::kText, window.editor.kind);
  EXPECT_EQ("2", window.editor.text);
  EXPECT_EQ(1, window.editor.caret);
  view->EditorTextChanged("2.5k");
  view->CommitCellEdit();
  EXPECT_EQ((std::vector<std::string>{"Set A2 1500=2500", "Set A3 1500=2500",
                                      "Set A4 1500=2500", "Send A2", "Send A3", "Send A4"}),
            log);
  const std::string shown = PrefixedNumberText(2500, Program().locale);
  for (int32_t r = 2; r <= 4; ++r) {
    EXPECT_EQ(shown, grid.TextMatrix(r, col));
    EXPECT_EQ(kWrittenValueMarker, view->LastValue(r, col));
  }
  EXPECT_EQ("", grid.TextMatrix(5, col));
  EXPECT_EQ(CellEditor::Kind::kNone, window.editor.kind);
  // The next refresh rewrites the cells from the channels.
  view->Tick();
  EXPECT_EQ(2500.0f, view->LastValue(2, col));
}

TEST_F(SettingsViewTest, TypedNumbersAreClampedAndReadWithPrefixes) {
  MakeView();
  const int32_t col = Column(kRange);
  struct Case {
    const char* typed;
    float written;
  } cases[] = {{"abc", 0.5f}, {"", 0.5f}, {"9M", 5000}, {" 10 m ", 0.5f}, {"3k", 3000},
               {"1e3", 1000}};
  for (const Case& c : cases) {
    log.clear();
    grid.Select(1, col, 1, col);
    view->KeyPress(' ');
    ASSERT_EQ(CellEditor::Kind::kText, window.editor.kind);
    EXPECT_EQ(1000, window.editor.caret);
    view->EditorTextChanged(c.typed);
    view->CommitCellEdit();
    EXPECT_EQ(c.written, Channel(0).Find(kRange)->value) << c.typed;
  }
  // Escape applies nothing.
  log.clear();
  view->KeyPress('7');
  view->CancelCellEdit();
  EXPECT_TRUE(log.empty());
}

TEST_F(SettingsViewTest, ListEditorsPreselectAndWriteTheEntryValue) {
  MakeView();
  grid.Select(1, Column(kMode), 1, Column(kMode));
  view->KeyPress(13);
  ASSERT_EQ(CellEditor::Kind::kList, window.editor.kind);
  ASSERT_EQ(3u, window.editor.entries.size());
  EXPECT_EQ(1, window.editor.selected);  // Mid, valued 10
  view->EditorSelectionChanged(2);
  view->FinishCellEdit(+1);
  EXPECT_EQ((std::vector<std::string>{"Set A1 1601=20", "Send A1"}), log);
  EXPECT_EQ("High", grid.TextMatrix(1, Column(kMode)));
  EXPECT_EQ(2, grid.Row());
  // A channel list with one entry opens no editor.
  Channel(1).list_values = {1};
  Channel(1).list_texts = {"Full"};
  grid.Select(2, Column(kInput), 2, Column(kInput));
  view->KeyPress(13);
  EXPECT_EQ(CellEditor::Kind::kNone, window.editor.kind);
  // Free text never opens an editor.
  grid.Select(1, Column(kSensor), 1, Column(kSensor));
  view->KeyPress('x');
  EXPECT_EQ(CellEditor::Kind::kNone, window.editor.kind);
}

TEST_F(SettingsViewTest, PressesSelectThenEditAndADoubleClickOnANameConfigures) {
  MakeView();
  const int32_t col = Column(kRange);
  grid.Select(2, col, 2, col);
  view->LeftPress(GridPress::kParameterCell);
  EXPECT_EQ(CellEditor::Kind::kNone, window.editor.kind);
  // A press below the rows forgets nothing: the next press on the cell edits.
  view->LeftPress(GridPress::kElsewhere);
  view->LeftPress(GridPress::kParameterCell);
  ASSERT_EQ(CellEditor::Kind::kText, window.editor.kind);
  EXPECT_EQ(grid.TextMatrix(2, col), window.editor.text);
  view->CancelCellEdit();
  // A double-click on a name configures the selected rows' channels.
  grid.Select(2, 0, 3, 0);
  view->LeftPress(GridPress::kCurrentRowName);
  view->DoubleClick(GridPress::kCurrentRowName);
  EXPECT_EQ((std::vector<std::string>{"Configure 2"}), log);
  // One on the header sorts twice and configures nothing.
  log.clear();
  view->LeftPress(GridPress::kHeader, col);
  view->LeftPress(GridPress::kHeader, col);
  view->DoubleClick(GridPress::kHeader);
  EXPECT_TRUE(view->SortDescending());
  EXPECT_TRUE(log.empty());
}

TEST_F(SettingsViewTest, SortTogglesAndValuesStayWithTheirRows) {
  MakeView();
  const int32_t col = Column(kRange);
  view->LeftPress(GridPress::kHeader, col);
  EXPECT_EQ("A1", grid.TextMatrix(1, 0));
  EXPECT_FALSE(view->SortDescending());
  view->LeftPress(GridPress::kHeader, col);
  EXPECT_TRUE(view->SortDescending());
  // Descending: the two rows without a range (texts sort after numbers;
  // empty texts compare as texts) then A4 ... A1.
  EXPECT_EQ(col, view->SortColumn());
  view->LeftPress(GridPress::kHeader, 0);
  EXPECT_FALSE(view->SortDescending());
  view->LeftPress(GridPress::kHeader, 0);
  ASSERT_EQ("B2", grid.TextMatrix(1, 0));
  ASSERT_EQ("A1", grid.TextMatrix(6, 0));
  // The values follow their rows: A1's unit (1, YES) is preselected in its
  // new row, and a refresh rewrites nothing that did not change.
  grid.Select(6, Column(kUnit), 6, Column(kUnit));
  view->KeyPress(13);
  ASSERT_EQ(CellEditor::Kind::kList, window.editor.kind);
  EXPECT_EQ(1, window.editor.selected);
  view->CancelCellEdit();
  EXPECT_EQ(1000.0f, view->LastValue(6, col));
  grid.text_writes = 0;
  view->Tick();
  EXPECT_EQ(4, grid.text_writes);  // the channel-list cells only
}

TEST_F(SettingsViewTest, CopySkipsNamesAndHiddenColumns) {
  MakeView();
  // Show General too, then hide nothing but the channel-list column.
  view->GroupClicked(0, true);
  grid.SetColWidth(Column(kInput), 0);
  grid.Select(1, 0, 2, Column(kSensor));
  view->mnuEditCopy_Click();
  EXPECT_EQ("7\t1000\tYES\tMid\tSG 350\r\n7\t2000\tYES\tMid\tSG 350\r\n", host.clipboard);
  // A grey numeric cell copies as 0; cut changes nothing.
  grid.Select(5, Column(kRange), 5, Column(kRange));
  view->mnuEditCut_Click();
  EXPECT_EQ("0\r\n", host.clipboard);
  EXPECT_TRUE(log.empty());
}

TEST_F(SettingsViewTest, PasteOneLineIntoEverySelectedRow) {
  MakeView();
  host.clipboard = "2.5k\tno\r\n";
  grid.Select(1, Column(kRange), 3, Column(kRange));
  view->mnuEditPaste_Click();
  EXPECT_EQ((std::vector<std::string>{"Set A1 1500=2500", "Set A1 1600=0", "Set A2 1500=2500",
                                      "Set A2 1600=0", "Set A3 1500=2500", "Set A3 1600=0",
                                      "Send A1", "Send A2", "Send A3"}),
            log);
  EXPECT_EQ("NO", grid.TextMatrix(2, Column(kUnit)));
}

TEST_F(SettingsViewTest, PasteSeveralLinesFromTheCurrentRowDown) {
  MakeView();
  // "1\r\n2" is two lines: they go to rows 2 and 3 and never beyond the
  // selection's single line rule.
  host.clipboard = "1\r\n2";
  grid.Select(2, Column(kRange), 4, Column(kRange));
  view->mnuEditPaste_Click();
  EXPECT_EQ((std::vector<std::string>{"Set A2 1500=1", "Set A3 1500=2", "Send A2", "Send A3"}),
            log);
  // Lines beyond the last row are dropped; fields that do not read are
  // dropped and the rest of the line still goes in.
  log.clear();
  host.clipboard = "maybe\tHigh\r\nyes\r\n1\r\n";
  grid.Select(5, Column(kUnit), 5, Column(kUnit));
  view->mnuEditPaste_Click();
  EXPECT_EQ((std::vector<std::string>{"Set B1 1601=20", "Set B2 1600=1", "Send B1", "Send B2"}),
            log);
}

TEST_F(SettingsViewTest, ChannelCommandsActOnTheSelectedRows) {
  MakeView();
  grid.Select(2, 0, 4, 0);
  view->HandleMenuCommand(menu_member::kChannelsBalance);
  EXPECT_EQ(1, host.questions);
  ASSERT_EQ(1u, logger->calls.size());
  EXPECT_EQ("Balance", logger->calls[0].substr(0, 7));
  // No answers No: nothing happens.
  host.answer_yes = false;
  view->HandleMenuCommand(menu_member::kChannelsCalibrate);
  EXPECT_EQ(1u, logger->calls.size());
  // The channel menu's states, Hide and Show All always off.
  view->HandleMenuCommand(menu_member::kChannels);
  EXPECT_FALSE(host.menus.at("mnuChannelsHide"));
  EXPECT_FALSE(host.menus.at("mnuChannelsShowAll"));
  EXPECT_FALSE(host.menus.at("mnuChannelCopySettings"));  // three channels
  // A bottom-up selection lists its channels in grid order.
  grid.Select(4, 0, 2, 0);
  EXPECT_EQ((std::vector<int32_t>{Channel(1).id(), Channel(2).id(), Channel(3).id()}),
            view->SelectedChannelIDs());
  // The right-button drag carries them as a channel list.
  view->RightDragOverSelection();
  ASSERT_EQ(1u, host.drags.size());
  EXPECT_EQ(kChannelDragFormat, host.drags[0].format);
  EXPECT_EQ(16u, host.drags[0].bytes.size());
  EXPECT_EQ(3, host.drags[0].bytes[0]);
  // The context menu on a name.
  view->RightReleaseOnName();
  EXPECT_EQ(1, host.menus_shown);
  EXPECT_TRUE(MembersWithoutReceiver(kParameterGridView, SettingsView::AnsweredMembers()).empty());
}

TEST_F(SettingsViewTest, RecordRoundTrip) {
  MakeView();
  view->GroupClicked(0, true);
  view->GroupClicked(1, false);
  PropertyBag bag;
  view->StoreProperties(bag);
  EXPECT_EQ((std::vector<std::string>{"Section", "WindowState", "Left", "Top", "Width", "Height",
                                      "NumGroups", "GroupNumber_1", "GroupSelect_1",
                                      "GroupNumber_2", "GroupSelect_2"}),
            bag.Names());
  EXPECT_EQ(VT_R4, bag.ReadProperty("Left").vt());

  FakeSettingsWindow other_window;
  MemoryParamGrid other_grid;
  SettingsView other(document.get(), &other_grid, &other_window, &host);
  other.LoadProperties(bag);
  EXPECT_EQ(window.place, other_window.place);
  EXPECT_TRUE(other.columns().Groups()[0].Selected);
  EXPECT_FALSE(other.columns().Groups()[1].Selected);
  other.RefreshContents();
  EXPECT_EQ(0, other_grid.ColWidth(Column(kRange)));
  EXPECT_EQ("General", other_window.groups[0].name);
  EXPECT_TRUE(other_window.groups[0].selected);

  // Maximized: the place is left alone; unknown group ids are ignored.
  PropertyBag maximized;
  (void)maximized.WriteProperty("WindowState", Variant(int16_t{2}));
  (void)maximized.WriteProperty("Left", Variant(1.0f));
  (void)maximized.WriteProperty("NumGroups", Variant(int32_t{1}));
  (void)maximized.WriteProperty("GroupNumber_1", Variant(int32_t{999}));
  (void)maximized.WriteProperty("GroupSelect_1", Variant(true));
  other.LoadProperties(maximized);
  EXPECT_EQ(kWindowMaximized, other_window.state);
  EXPECT_EQ(window.place, other_window.place);
}

TEST(PastedFieldTest, CodedListTakesTheCodeOrTextOfEveryEntryUpToTheLast) {
  clsSettParameter p;
  constexpr int32_t kEnglish = 9;  // the language code of the description texts
  ASSERT_TRUE(p.AssignData("30;Input;C;0;2;0;None;5;Five;9;Nine", kEnglish));
  const LocaleInfo locale;
  struct Case {
    const char* field;
    bool taken;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {"0", true, 0, "None"},   {"5", true, 5, "Five"},  {"9", true, 9, "Nine"},
      {"Nine", true, 9, "Nine"}, {"nine", true, 9, "Nine"}, {"10", false, 0, ""},
      {"Ten", false, 0, ""},    {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<PastedCell> cell = ReadPastedField(p, c.field, nullptr, locale);
    ASSERT_EQ(c.taken, cell.has_value()) << c.field;
    if (!cell) continue;
    EXPECT_EQ(c.value, cell->value) << c.field;
    EXPECT_EQ(c.text, cell->text) << c.field;
  }
}

TEST(GridPasteTextTest, LinesAndFields) {
  struct Case {
    std::string text;
    bool one_line;
    std::vector<std::vector<std::string>> lines;
  } cases[] = {
      {"7", true, {{"7"}}},
      {"7\r\n", true, {{"7"}}},
      {"7\r", true, {{"7"}}},
      {"1\r\n2", false, {{"1"}, {"2"}}},
      {"1\r2", false, {{"1"}, {"2"}}},
      {"a\tb\t", true, {{"a", "b"}}},
      {"a\t\tb", true, {{"a", "", "b"}}},
      {"a\nb\tc", true, {{"a\nb", "c"}}},
      {"a\r\nb\r\n", false, {{"a"}, {"b"}}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.one_line, IsOnePasteLine(c.text)) << c.text;
    EXPECT_EQ(c.lines, SplitPasteLines(c.text)) << c.text;
  }
}

TEST(GridTextOrderTest, NumbersBeforeTextsAndCaseIgnored) {
  EXPECT_TRUE(GridTextLess("9", "10"));
  EXPECT_TRUE(GridTextLess("-1.5", "0"));
  EXPECT_TRUE(GridTextLess("10", "abc"));
  EXPECT_TRUE(GridTextLess("abc", "ABD"));
  EXPECT_FALSE(GridTextLess("B", "a"));
}

}  // namespace
}  // namespace mv::testing
