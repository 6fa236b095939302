// Selection, mouse and keys, the column menu, the channel commands and the
// drag source of the channel table.

#include <algorithm>

#include "app/document/document_context.h"
#include "app/shell/channel_command_items.h"
#include "app/shell/menu_members.h"
#include "app/views/display/channel_table_view.h"

namespace mv {
namespace {

// Squared distance in pixels a pressed mouse moves before a drag starts.
constexpr int kDragDistanceSquared = 60;
constexpr int32_t kIntervalCaptionId = 1259;
constexpr int32_t kFrequencyCaptionId = 1258;
constexpr int32_t kDragLimitId = 1495;
// Items 7 and 8 both stand for the interval column, once in seconds and once in hertz, so there is
// one item more than there are columns behind the menu.
constexpr int16_t kColumnMenuItems = 14;

// Commands on the selected channels that ask "Are you sure?" first.
enum class Selection {
  kDelete,
  kBalance,
  kTare,
  kDynamicBalance,
  kCalibrate,
  kMeasureSensor,
  kSaveFlash,
  kLoadFlash,
  kLoadDefault,
  kPaste
};
struct SelectionCommand {
  std::string_view member;
  Selection command;
};
// HandleMenuCommand uses this list to tell whether a command belongs here, and RunSelectionCommand
// uses it to find which one it is. A new entry also needs its case in the switch there.
constexpr SelectionCommand kSelectionCommands[] = {
    {menu_member::kChannelDelete, Selection::kDelete},
    {menu_member::kChannelsBalance, Selection::kBalance},
    {menu_member::kChannelsTare, Selection::kTare},
    {menu_member::kChannelsDynamicBalance, Selection::kDynamicBalance},
    {menu_member::kChannelsCalibrate, Selection::kCalibrate},
    {menu_member::kChannelsMeasureSensor, Selection::kMeasureSensor},
    {menu_member::kChannelSaveFlash, Selection::kSaveFlash},
    {menu_member::kChannelsLoadFlash, Selection::kLoadFlash},
    {menu_member::kChannelsLoadDefault, Selection::kLoadDefault},
    {menu_member::kChannelPasteSettings, Selection::kPaste},
};

}  // namespace

// Hidden rows are skipped even when their cells are still selected, so a command after HideRows
// does not reach channels the user no longer sees. A column below 1, as when the grid has no
// current cell, gives an empty list.
std::vector<int32_t> ChannelTableView::GetSelectedChannelIDs(int32_t column) const {
  std::vector<int32_t> ids;
  if (column < 1) return ids;
  for (int32_t row = 1; row <= grid_.RowCount(); ++row) {
    if (!grid_.RowVisible(row) || !grid_.CellSelected(row, column)) continue;
    const int32_t id = GetRowChannelID(row);
    if (id != -1) ids.push_back(id);
  }
  return ids;
}

// Returns true when the member was handled here and false to leave it to others. Opening the
// channel menu counts as a command too: it only brings the items' enabled state up to date.
bool ChannelTableView::HandleMenuCommand(std::string_view member) {
  if (member == menu_member::kChannels) {
    EnableChannelMenu();
    return true;
  }
  if (member == menu_member::kChannelModify) {
    std::vector<int32_t> ids = GetSelectedChannelIDs(grid_.CurrentColumn());
    commands_.ConfigureChannels(ids);
    return true;
  }
  for (const SelectionCommand& command : kSelectionCommands) {
    if (command.member == member) {
      RunSelectionCommand(member);
      return true;
    }
  }
  // These commands work on the current row alone, not on the selection. With no current cell the
  // row is 0 and the id handed on is -1.
  const int32_t current = GetRowChannelID(grid_.CurrentRow());
  if (member == menu_member::kChannelCopySettings) {
    commands_.ChannelCopySettingsToClipboard(current);
  } else if (member == menu_member::kChannelSaveSettings) {
    commands_.ChannelSaveSettings(current);
  } else if (member == menu_member::kChannelLoadSettings) {
    commands_.ChannelLoadSettings(current);
  } else if (member == menu_member::kChannelsHide) {
    HideRows();
  } else if (member == menu_member::kChannelsShowAll) {
    ShowAllRows();
  } else {
    return false;
  }
  return true;
}

bool ChannelTableView::HandleIndexedMenuCommand(std::string_view member, int16_t index) {
  if (member != menu_member::kCVActCol) return false;
  ColumnMenuChoice(index);
  return true;
}

// Expects a member listed in kSelectionCommands, which HandleMenuCommand has checked. The loop
// therefore replaces the initial kDelete by the command that was asked for.
void ChannelTableView::RunSelectionCommand(std::string_view member) {
  if (!host_.Confirm()) return;
  // Read after the question is answered, so the command takes the selection as it stands then.
  std::vector<int32_t> ids = GetSelectedChannelIDs(grid_.CurrentColumn());
  Selection command = Selection::kDelete;
  for (const SelectionCommand& entry : kSelectionCommands) {
    if (entry.member == member) command = entry.command;
  }
  switch (command) {
    case Selection::kDelete:
      commands_.ChannelsDelete(ids);
      break;
    case Selection::kBalance:
      commands_.ChannelsBalance(ids, kBalanceModeBalance);
      break;
    case Selection::kTare:
      commands_.ChannelsBalance(ids, kBalanceModeTare);
      break;
    case Selection::kDynamicBalance:
      commands_.ChannelsBalance(ids, kBalanceModeDynamic);
      break;
    case Selection::kCalibrate:
      commands_.ChannelsCalibrate(ids);
      break;
    case Selection::kMeasureSensor:
      commands_.ChannelsMeasureSensor(ids);
      break;
    case Selection::kSaveFlash:
      commands_.ChannelsSaveFlash(ids);
      break;
    case Selection::kLoadFlash:
      commands_.ChannelsLoadFromFlash(ids);
      break;
    case Selection::kLoadDefault:
      commands_.ChannelsLoadDefault(ids);
      break;
    case Selection::kPaste:
      commands_.ChannelsPasteSettingsFromClipboard(ids);
      break;
  }
}

void ChannelTableView::EnableChannelMenu() {
  std::vector<int32_t> ids = GetSelectedChannelIDs(grid_.CurrentColumn());
  const AllowedCommands allowed = commands_.ChannelsAllowedCommands(ids);
  for (const ChannelCommandItem& entry : kChannelCommandItems) {
    // The entry's code is the index into the allowed set, so the order of the item list does not
    // matter.
    host_.SetMenuItemEnabled(entry.item, allowed[static_cast<size_t>(entry.code)]);
  }
  host_.SetMenuItemEnabled("mnuChannelsHide", true);
  host_.SetMenuItemEnabled("mnuChannelsShowAll", rows_hidden_);
}

void ChannelTableView::HideRows() {
  grid_.SetRedraw(false);
  // Uses the column noted by the last right click or edit, not the grid's current column. Only
  // visibility changes; the cells keep their selection.
  if (current_column_ > 0) {
    for (int32_t row = 1; row <= grid_.RowCount(); ++row) {
      if (!grid_.CellSelected(row, current_column_)) continue;
      grid_.SetRowVisible(row, false);
      rows_hidden_ = true;
    }
  }
  grid_.SetRedraw(true);
}

void ChannelTableView::ShowAllRows() {
  grid_.SetRedraw(false);
  for (int32_t row = 1; row <= grid_.RowCount(); ++row) grid_.SetRowVisible(row, true);
  rows_hidden_ = false;
  grid_.SetRedraw(true);
}

void ChannelTableView::HeaderRightClick() {
  for (int16_t item = 1; item <= kColumnMenuItems; ++item) {
    const std::string name = "mnuCVActCol" + std::to_string(item);
    std::string caption;
    bool checked = false;
    if (item == 7 || item == 8) {
      const bool hz = item == 8;
      caption = Text(hz ? kFrequencyCaptionId : kIntervalCaptionId);
      checked = widths_[kColInterval] > 0 && show_hz_ == hz;
    } else {
      // Items after the interval pair lie one above their column: item 9 is column 8 and item 14
      // is column 13.
      const int32_t column = item <= 6 ? item : item - 1;
      caption = grid_.ColumnHeader(column);
      checked = widths_[column] > 0;
    }
    host_.SetMenuItemCaption(name, caption);
    host_.SetMenuItemChecked(name, checked);
  }
  host_.PopupMenu("mnuCVActivation", "mnuCVActCol1");
}

// widths_ keeps the last width of a hidden column negated, so -80 brings the column back 80 pixels
// wide. Its sign also gives the check marks in HeaderRightClick.
void ChannelTableView::ToggleColumn(int32_t column) {
  if (grid_.ColumnWidth(column) <= 0) {
    grid_.SetColumnWidth(column, -widths_[column]);
  } else {
    grid_.SetColumnWidth(column, 0);
  }
}

void ChannelTableView::SwitchInterval(bool to_hz) {
  // Set before the refill, because WriteRow reads it to choose the unit of each interval text.
  show_hz_ = to_hz;
  SetIntervalHeader();
  FillGrid();
}

// Items 7 and 8 act on one column in three ways. A hidden column is shown in the chosen unit, a
// column shown in the other unit is switched, and one already in the chosen unit is hidden.
void ChannelTableView::ColumnMenuChoice(int16_t index) {
  if ((index >= 1 && index <= 6) || (index >= 9 && index <= kColumnMenuItems)) {
    ToggleColumn(index <= 6 ? index : index - 1);
  } else if (index == 7 || index == 8) {
    const bool hz = index == 8;
    if (grid_.ColumnWidth(kColInterval) <= 0) {
      grid_.SetColumnWidth(kColInterval, -widths_[kColInterval]);
      if (show_hz_ != hz) SwitchInterval(hz);
    } else if (show_hz_ != hz) {
      SwitchInterval(hz);
    } else {
      grid_.SetColumnWidth(kColInterval, 0);
    }
  }
  grid_.SetRedraw(true);
}

void ChannelTableView::MousePress(int button, int32_t row, int32_t column, int x_px, int y_px) {
  suppress_edit_ = false;
  press_x_ = x_px;
  press_y_ = y_px;
  // A right press is meant for the context menu, so EditRequest must refuse until the next press
  // clears the flag.
  if (button == kRightButton) suppress_edit_ = true;
  if (row < 1 || column < 1) {
    // -1 marks a press outside the cells, and MouseMove then reports no drag.
    press_row_ = press_column_ = -1;
  } else {
    press_row_ = row;
    press_column_ = column;
    // A press on a selected cell that is not the current one keeps it
    // selected and starts no edit.
    if (grid_.CellSelected(row, column) &&
        (grid_.CurrentRow() != row || grid_.CurrentColumn() != column)) {
      grid_.SetCellSelected(row, column, false);
      grid_.SetCellSelected(row, column, true);
      suppress_edit_ = true;
    }
  }
  grid_.SetRedraw(true);
  dragging_ = false;
}

// Only answers whether a drag should start; StartDrag sets dragging_, which ends further answers
// until the next press. The distance is compared squared: a move of 6 and 5 pixels gives 61 and
// starts a drag, while 7 and 3 gives 58 and does not.
bool ChannelTableView::MouseMove(int buttons, int x_px, int y_px) {
  if (press_row_ < 0 || press_column_ < 0 || (buttons & kLeftButton) == 0 || dragging_) {
    return false;
  }
  const int dx = x_px - press_x_;
  const int dy = y_px - press_y_;
  return dx * dx + dy * dy > kDragDistanceSquared;
}

void ChannelTableView::MouseRelease(int button, int32_t row, int32_t column) {
  press_row_ = press_column_ = -1;
  if (button == kRightButton && row > 0 && column > 0) {
    // Has to be set before the menu opens, since HideRows picks its rows by this column.
    current_column_ = column;
    host_.PopupMenu("mnuChannels", "mnuChannelModify");
  }
  grid_.SetRedraw(true);
}

void ChannelTableView::DoubleClick(int32_t row, int32_t column) {
  // The interval column is left out, so a double click there opens no channel dialog and does not
  // block in-place editing.
  if (row >= 0 && column != kColInterval) {
    suppress_edit_ = true;
    (void)HandleMenuCommand(menu_member::kChannelModify);
  }
  grid_.SetRedraw(true);
}

// Returns true when the key was used. Delete takes the same way as the menu command, so it asks
// for confirmation before any channel goes.
bool ChannelTableView::KeyDown(int key_code, int shift) {
  if (key_code == kKeyA && shift == kCtrlShift && grid_.CurrentColumn() >= 1) {
    SelectRows(grid_.CurrentColumn());
    return true;
  }
  if (key_code == kKeyDelete) {
    (void)HandleMenuCommand(menu_member::kChannelDelete);
    return true;
  }
  return false;
}

DragData ChannelTableView::StartDrag() {
  // Set first, so mouse moves that arrive during the drag do not start a second one.
  dragging_ = true;
  std::vector<int32_t> ids = GetSelectedChannelIDs(grid_.CurrentColumn());
  // Cutting the list here also bounds the count that is passed on below as a 16-bit number.
  if (ids.size() > static_cast<size_t>(kMaxTableRows)) {
    ids.resize(static_cast<size_t>(kMaxTableRows));
    host_.ShowMessage(DocumentTextWith(
        kDragLimitId, "At most |1 channels can be dragged at once; the first of them are taken.",
        std::to_string(kMaxTableRows)));
  }
  DragData data;
  std::vector<ChannelID> list;
  list.reserve(ids.size());
  for (int32_t id : ids) list.push_back(static_cast<ChannelID>(id));
  (void)SetChannelListDragData(&data, static_cast<int16_t>(list.size()), list);
  return data;
}

}  // namespace mv
