/*
 * Checks how ids in the tags, captions and tool tips of a tree of UI elements are replaced by
 * texts from a string table. An id is read from the authored text, the language offset is added
 * and the sum is looked up; without an entry the authored text stays. The first tests cover the
 * two ways of reading a number, the later ones the rules for each kind of element, for fonts and
 * for pages as opposed to forms.
 */
#include "common/localize.h"

#include <gtest/gtest.h>

#include "resources/strings/tessavo_strings.h"

namespace mv {
namespace {

// A small table with an English and a German block, plus id 12, which the
// delivered tables lack, to show which rules read a tag's leading number.
constexpr StringTable::Entry kEntries[] = {
    {12, "twelve"},          {1000, "&File"},        {1001, "&New..."},
    {1002, "&Open..."},      {1003, "..."},          {1004, "Save &&As"},
    {1005, "Window"},        {1006, "Tip"},          {1007, "Tab"},
    {1008, "Column"},        {3001, "&Neu..."},      {3002, "Ö&ffnen..."},
    {3005, "Fenster"},       {3006, "Tipp"},
};
// German texts lie 2000 above the English ones, so id 1001 is looked up as 3001. Ids 1007 and 1008
// have no German text, so tests that use them run in English.
constexpr StringTable kTable("Test", kEntries);

// Fonts ids 20 and 21 as a table may define them.
constexpr StringTable::Entry kFontEntries[] = {{20, "Tahoma"}, {21, "10"}, {1005, "Window"}};
constexpr StringTable kFontTable("Fonts", kFontEntries);

const UiFont kWindowFont{"Arial", 9, true};
const UiFont kOtherFont{"Courier", 12};

// The caption "authored" is in no table, so it shows at once whether a caption was replaced.
UiElement Window(std::string tag, std::vector<UiElement> children = {}) {
  UiElement w;
  w.kind = UiKind::kWindow;
  w.tag = std::move(tag);
  w.caption = "authored";
  w.font = kWindowFont;
  w.children = std::move(children);
  return w;
}

// Pass std::nullopt as the caption for kinds that have none, such as toolbars; leaving it out
// gives "authored". No font is set, so tests about fonts add one themselves.
UiElement Element(UiKind kind, std::string tag, std::optional<std::string> caption = "authored",
                  std::optional<std::string> tool_tip = std::nullopt) {
  UiElement e;
  e.kind = kind;
  e.tag = std::move(tag);
  e.caption = std::move(caption);
  e.tool_tip = std::move(tool_tip);
  return e;
}

// The tag stays empty because a menu item carries its id at the start of its caption.
UiElement Menu(std::string caption) {
  UiElement e = Element(UiKind::kMenuItem, "", std::move(caption));
  return e;
}

TEST(WholeNumberValueTest, ConvertsOnlyWholeTextsThatFitSixteenBits) {
  struct Row {
    const char* text;
    std::optional<int16_t> value;
  };
  // Spaces around the number are allowed, inside it they are not. Fractions are rounded, halves to
  // the even number: 1000.5 gives 1000 but 1001.5 gives 1002. Anything outside -32768 to 32767
  // gives no value, nor does any text left over after the number.
  const Row rows[] = {
      {"1129", 1129},   {" 1129 ", 1129},  {"+7", 7},          {"-5", -5},
      {"1001.5", 1002}, {"1000.5", 1000},  {"1000.51", 1001},  {"1e3", 1000},
      {"32767", 32767}, {"-32768", -32768}, {"32768", std::nullopt}, {"99999", std::nullopt},
      {"", std::nullopt}, {" ", std::nullopt}, {"12abc", std::nullopt}, {"-", std::nullopt},
      {"10 01", std::nullopt}, {"1001 New", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WholeNumberValue(row.text), row.value) << "'" << row.text << "'";
  }
}

TEST(LeadingIdValueTest, ReadsTheNumberThatStartsTheText) {
  struct Row {
    const char* text;
    std::optional<int16_t> value;
  };
  // Spaces are skipped even between digits, so " 1 0 0 1 x" gives 1001, and an exponent without
  // digits is ignored, so "2e" gives 2. No number at all gives 0, while a number too large for 16
  // bits gives no value; callers must keep the two apart.
  const Row rows[] = {
      {"12abc", 12}, {" 1 0 0 1 x", 1001}, {"abc", 0},         {"", 0},
      {"-", 0},      {"7 digits", 7},      {"3.5x", 4},         {"-4e2z", -400},
      {"2e", 2},     {"1129", 1129},       {"99999", std::nullopt}, {"1e30", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(LeadingIdValue(row.text), row.value) << "'" << row.text << "'";
}

TEST(LocalizeFormTest, WindowWithoutTagKeepsItsCaptionButItsControlsAreLocalized) {
  // The label's tag 1005 plus 2000 finds entry 3005, "Fenster".
  UiElement w = Window("", {Element(UiKind::kLabel, "1005")});
  LocalizeForm(w, kTable, kLangOffsetGerman);
  EXPECT_EQ(w.caption, "authored");
  EXPECT_EQ(w.children[0].caption, "Fenster");

  UiElement tagged = Window("1005");
  LocalizeForm(tagged, kTable, kLangOffsetGerman);
  EXPECT_EQ(tagged.caption, "Fenster");
}

TEST(LocalizeFormTest, MenuCaptionsAreReplacedByTheTextOfTheirLeadingId) {
  struct Row {
    const char* authored;
    const char* expected;
  };
  // Only the first four characters are read as the id, and the table's text replaces the whole
  // caption, so " anything at all" is lost. The "&" and the dots of the table's text stay, unlike
  // on toolbar buttons.
  const Row rows[] = {
      {"1001 anything at all", "&Neu..."},
      {"1002", "Ö&ffnen..."},
      {"1296 ", "1296 "},  // an id the table lacks
      {"-", "-"},          // a separator
      {"&Deutsch", "&Deutsch"},
      {"123", "123"},
      {" 1001", " 1001"},  // the id must fill the first four characters
  };
  for (const Row& row : rows) {
    UiElement w = Window("", {Menu(row.authored)});
    LocalizeForm(w, kTable, kLangOffsetGerman);
    EXPECT_EQ(w.children[0].caption, row.expected) << row.authored;
  }
}

TEST(LocalizeFormTest, ToolbarButtonsDropTheFirstAmpersandAndTrailingDots) {
  UiElement toolbar = Element(UiKind::kToolbar, "", std::nullopt);
  // A button has its id in the tool tip, and its text goes to both tool tip and description.
  // "&Open..." becomes "Open". "Open" is no id and 1999 has no entry, so those two buttons stay
  // whole, description included.
  toolbar.buttons = {{"1002", "d"}, {"1003", "d"}, {"1004", "d"}, {"Open", "keep"}, {"1999", "keep"}};
  UiElement w = Window("", {toolbar});
  LocalizeForm(w, kTable, kLangOffsetEnglish);
  // The window holds a copy of the toolbar, so results must be read from the window; the local
  // variable never changes.
  const auto& buttons = w.children[0].buttons;
  EXPECT_EQ(buttons[0].tool_tip, "Open");
  EXPECT_EQ(buttons[0].description, "Open");
  EXPECT_EQ(buttons[1].tool_tip, "...");  // three dots alone stay
  EXPECT_EQ(buttons[2].tool_tip, "Save &As");  // only the first "&" goes
  EXPECT_EQ(buttons[3].tool_tip, "Open");
  EXPECT_EQ(buttons[3].description, "keep");
  EXPECT_EQ(buttons[4].tool_tip, "1999");
  EXPECT_EQ(buttons[4].description, "keep");
}

TEST(LocalizeFormTest, TabsColumnsAndNestedControlsAreLocalized) {
  UiElement tabs = Element(UiKind::kTabStrip, "", std::nullopt);
  // A tab holds tag, caption and tool tip, in that order, and here the tool tip is an id of its
  // own. The second tab has no number in either place and keeps both texts.
  tabs.tabs = {{"1007", "a", "1006"}, {"x", "b", "y"}};
  UiElement list = Element(UiKind::kListView, "", std::nullopt);
  list.columns = {{"1008", "c"}, {"", "d"}};
  UiElement frame = Element(UiKind::kFrame, "1005", "authored",
                            std::optional<std::string>("1006"));
  // The children sit one level down to show that the walk goes into containers and does not stop
  // at the window's direct children.
  frame.children = {Element(UiKind::kLabel, "1007"), Element(UiKind::kButton, "1008")};
  UiElement w = Window("", {tabs, list, frame});
  LocalizeForm(w, kTable, kLangOffsetEnglish);

  EXPECT_EQ(w.children[0].tabs[0].caption, "Tab");
  EXPECT_EQ(w.children[0].tabs[0].tool_tip, "Tip");
  EXPECT_EQ(w.children[0].tabs[1].caption, "b");
  EXPECT_EQ(w.children[0].tabs[1].tool_tip, "y");
  EXPECT_EQ(w.children[1].columns[0].text, "Column");
  EXPECT_EQ(w.children[1].columns[1].text, "d");
  EXPECT_EQ(w.children[2].caption, "Window");
  EXPECT_EQ(w.children[2].tool_tip, "Tip");
  EXPECT_EQ(w.children[2].children[0].caption, "Tab");
  EXPECT_EQ(w.children[2].children[1].caption, "Column");
}

TEST(LocalizeFormTest, OtherControlsReadTheLeadingNumberOfTagAndToolTip) {
  UiElement text_box = Element(UiKind::kTextBox, "1000", std::nullopt, std::optional<std::string>("1006"));
  // A tag or tool tip of "0" names no text, so both stay as authored.
  UiElement zero_tip = Element(UiKind::kButton, "0", "authored", std::optional<std::string>("0"));
  UiElement huge = Element(UiKind::kCheckBox, "99999", "authored", std::optional<std::string>("70000"));
  // The spaces are skipped and reading stops at the letters, which gives 1005 and, with the
  // offset, "Fenster".
  UiElement spaced = Element(UiKind::kOption, " 10 05 and more", "authored",
                             std::optional<std::string>("1006 is the tip"));
  // `huge` follows a control with valid ids: its own unreadable ids must not
  // fall back on the ids read before.
  UiElement w = Window("", {text_box, zero_tip, spaced, huge});
  LocalizeForm(w, kTable, kLangOffsetGerman);

  EXPECT_EQ(w.children[0].caption, std::nullopt);  // a text box has no caption
  EXPECT_EQ(w.children[0].tool_tip, "Tipp");
  EXPECT_EQ(w.children[1].caption, "authored");
  EXPECT_EQ(w.children[1].tool_tip, "0");
  EXPECT_EQ(w.children[2].caption, "Fenster");
  EXPECT_EQ(w.children[2].tool_tip, "Tipp");
  EXPECT_EQ(w.children[3].caption, "authored");  // no 16-bit id, no text
  EXPECT_EQ(w.children[3].tool_tip, "70000");
}

TEST(LocalizeFormTest, TagTwelveWithLettersGivesOtherControlsTextTwelveButNotLabels) {
  // A button takes the leading 12 of "12abc"; a label wants the whole tag to be a number and so
  // finds no id.
  UiElement w = Window("", {Element(UiKind::kButton, "12abc"), Element(UiKind::kLabel, "12abc")});
  LocalizeForm(w, kTable, kLangOffsetEnglish);
  EXPECT_EQ(w.children[0].caption, "twelve");
  EXPECT_EQ(w.children[1].caption, "authored");

  // The delivered table has no id 12: both keep their captions.
  UiElement real = Window("", {Element(UiKind::kButton, "12abc"), Element(UiKind::kLabel, "12abc")});
  LocalizeForm(real, TessavoStringTable(), kLangOffsetEnglish);
  EXPECT_EQ(real.children[0].caption, "authored");
  EXPECT_EQ(real.children[1].caption, "authored");
}

TEST(LocalizeFormTest, DeliveredTableInGermanAndItsToolbarText) {
  UiElement toolbar = Element(UiKind::kToolbar, "", std::nullopt);
  toolbar.buttons = {{"1002", ""}};
  // One id of the delivered table is reached by the window's tag and by a label's tag, and the
  // menu item finds its id in its caption. The "Ö" also shows that cleaning up the toolbar text
  // leaves multi-byte characters whole.
  UiElement w = Window("1129", {Element(UiKind::kLabel, "1129"), Menu("1001 New"), toolbar});
  LocalizeForm(w, TessavoStringTable(), kLangOffsetGerman);
  EXPECT_EQ(w.caption, "Sind Sie sicher?");
  EXPECT_EQ(w.children[0].caption, "Sind Sie sicher?");
  EXPECT_EQ(w.children[1].caption, "&Neu...");
  EXPECT_EQ(w.children[2].buttons[0].tool_tip, "Öffnen");
  EXPECT_EQ(w.children[2].buttons[0].description, "Öffnen");
}

TEST(LocalizeFormTest, EveryControlWithAFontTakesTheWindowFont) {
  // The tag "x" gives no id, so the font must be taken over even where no text is replaced.
  UiElement label = Element(UiKind::kLabel, "x");
  label.font = kOtherFont;
  UiElement inner = Element(UiKind::kButton, "x");
  inner.font = kOtherFont;
  UiElement frame = Element(UiKind::kFrame, "x");
  frame.font = kOtherFont;
  frame.children = {inner};
  UiElement w = Window("", {label, frame, Menu("1001")});
  LocalizeForm(w, kTable, kLangOffsetEnglish);
  EXPECT_EQ(w.font, kWindowFont);  // ids 20 and 21 are not in the table
  EXPECT_EQ(w.children[0].font, kWindowFont);
  EXPECT_EQ(w.children[1].font, kWindowFont);
  EXPECT_EQ(w.children[1].children[0].font, kWindowFont);
  EXPECT_EQ(w.children[2].font, std::nullopt);  // menus have no font

  // The label still has its own font here, since the window above was given a copy. Without a
  // window font there is nothing to hand down, and the label keeps Courier.
  UiElement no_font = Window("", {label});
  no_font.font.reset();
  LocalizeForm(no_font, kTable, kLangOffsetEnglish);
  EXPECT_EQ(no_font.children[0].font, kOtherFont);
}

TEST(LocalizeFormTest, FontNameAndSizeComeFromIdsTwentyAndTwentyOneWhenPresent) {
  UiElement label = Element(UiKind::kLabel, "1005");
  label.font = kOtherFont;
  UiElement w = Window("1005", {label});
  LocalizeForm(w, kFontTable, kLangOffsetEnglish);
  // Starts from the window's font because only name and size come from the table; the third value
  // must survive. The label having the same font shows that the window's font is changed before it
  // is handed down.
  UiFont expected = kWindowFont;
  expected.name = "Tahoma";
  expected.size = 10;
  EXPECT_EQ(w.font, expected);
  EXPECT_EQ(w.children[0].font, expected);
  EXPECT_EQ(w.children[0].caption, "Window");
}

TEST(LocalizePageTest, PagesKeepTheirFontSourceAndToolbarTextsAsTheyAre) {
  UiElement toolbar = Element(UiKind::kToolbar, "", std::nullopt);
  toolbar.buttons = {{"1002", "d"}};
  UiElement label = Element(UiKind::kLabel, "1005");
  label.font = kOtherFont;
  UiElement page = Window("1005", {label, toolbar, Menu("1001 x")});
  // This table does have ids 20 and 21, so the unchanged Arial shows that a page leaves them
  // alone. The page's own font still goes to its controls.
  LocalizePage(page, kFontTable, kLangOffsetEnglish);
  EXPECT_EQ(page.caption, "Window");
  EXPECT_EQ(page.font, kWindowFont);  // ids 20 and 21 are not read
  EXPECT_EQ(page.children[0].font, kWindowFont);
  EXPECT_EQ(page.children[0].caption, "Window");

  // A second page with the other table is needed because the font table has no entries for 1001
  // and 1002. On a page the button's tool tip gets the table's text with "&" and dots, and the
  // description is not touched.
  UiElement page2 = Window("", {toolbar, Menu("1001 x")});
  LocalizePage(page2, kTable, kLangOffsetEnglish);
  EXPECT_EQ(page2.children[0].buttons[0].tool_tip, "&Open...");
  EXPECT_EQ(page2.children[0].buttons[0].description, "d");
  EXPECT_EQ(page2.children[1].caption, "&New...");
}

}  // namespace
}  // namespace mv
