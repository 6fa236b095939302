#ifndef MV_COMMON_LOCALIZE_H_
#define MV_COMMON_LOCALIZE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/string_table.h"

namespace mv {

// Windows are authored with string ids where their texts belong and are
// localised when they load. These types describe a window without tying the
// rules to a widget toolkit: a window walker fills them from real widgets,
// runs the rules and writes the texts back.

// A font as the window framework reports it; localisation copies the window's
// font to every element that has one.
struct UiFont {
  std::string name;
  double size = 8.25;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const UiFont&) const = default;
};

// Kinds of element. Label, menu item, tab strip, toolbar and list view have
// rules of their own; every other kind follows the general control rule.
enum class UiKind {
  kWindow,
  kLabel,
  kButton,
  kCheckBox,
  kOption,
  kFrame,
  kTextBox,
  kComboBox,
  kListBox,
  kMenuItem,
  kTabStrip,   // its tabs are in UiElement::tabs
  kToolbar,    // its buttons are in UiElement::buttons
  kListView,   // a list or table; its column headers are in UiElement::columns
  kOther,
};

// One tab of a tab strip: the id of its caption is its tag, the id of its tool
// tip is the tool-tip text itself.
struct UiTab {
  std::string tag;
  std::string caption;
  std::string tool_tip;
};

// One toolbar button: authored with the id of its text as tool tip.
struct UiToolbarButton {
  std::string tool_tip;
  std::string description;
};

// One column header of a list view: the id of its text is its tag.
struct UiColumnHeader {
  std::string tag;
  std::string text;
};

// One element of a window, and the window itself (kind kWindow, the root).
// An absent caption, tool tip or font means the element has no such property
// (a text box has no caption, a menu item no font); rules that would set it
// skip the element.
struct UiElement {
  UiKind kind = UiKind::kOther;
  std::string name;
  std::string tag;
  std::optional<std::string> caption;
  std::optional<std::string> tool_tip;
  std::optional<UiFont> font;
  std::vector<UiTab> tabs;
  std::vector<UiToolbarButton> buttons;
  std::vector<UiColumnHeader> columns;
  std::vector<std::string> items;  // combo and list entries; filled by code, never localised
  std::vector<UiElement> children;  // in the window's control order
};

// Ids of the window font's name and size, asked without a language offset.
// The delivered tables define neither, so windows keep their authored font.
inline constexpr int kFontNameStringId = 20;
inline constexpr int kFontSizeStringId = 21;

// The whole-number value of a text, as the rules below read ids: the text as
// a decimal number (blanks around it allowed, a sign, a fraction with "." and
// an exponent accepted), rounded half to even, as a 16-bit integer. nullopt
// for a text that is no number (also "", "12abc") and for a value outside
// -32768..32767.
std::optional<int16_t> WholeNumberValue(std::string_view text);

// The id at the start of a text, as the rules below read tags and tool tips of
// other controls: the leading number (blanks are skipped, a sign, digits, a
// "." fraction and an exponent are read, whatever follows is ignored; 0 when
// the text does not start with a number), rounded half to even, as a 16-bit
// integer; nullopt when it does not fit.
[[nodiscard]] std::optional<int16_t> LeadingIdValue(std::string_view text);

// Puts the texts of the language at `lang_offset` (0, 2000, 4000, 6000) from
// `table` in place of the string ids of `window` and its elements, and gives
// every element that has a font the window's font:
//  - the window: caption from the whole-number value of its tag; font name
//    and size from ids 20 and 21 when the table holds them;
//  - label: caption from the whole-number value of its tag;
//  - menu item: caption from the whole-number value of the first four
//    characters of its caption ("1001 Open", not "-");
//  - tab strip: each tab's caption from its tag, tool tip from its tool tip;
//  - toolbar: each button whose tool tip is an id gets the text, without its
//    first "&" and, when longer than three characters, without a final "...",
//    as both tool tip and description;
//  - list view: each column header's text from its tag;
//  - any other element: caption from the leading number of its tag when that
//    is above 0, tool tip from the leading number of its tool tip when that is
//    at least 1.
// A missing id, a tag that is no number or a missing property leaves that one
// text as authored; every other text is still localised. Never fails.
void LocalizeForm(UiElement& window, const StringTable& table, int lang_offset);

// The text a toolbar button shows for a caption: without its first "&", and
// without a trailing "..." unless that is all there is. Windows titled after
// a menu item take their title the same way.
std::string ToolbarText(std::string_view text);

// The same rules for a property page or dialog of a control library: there
// the window font is not taken from ids 20 and 21, and toolbar buttons get
// only their tool tip, unchanged.
void LocalizePage(UiElement& page, const StringTable& table, int lang_offset);

}  // namespace mv

#endif  // MV_COMMON_LOCALIZE_H_
