// The channel menu of the settings view on its selected rows, the header
// sort and the drag of the selection.
#include <array>

#include "app/document/channel_commands.h"
#include "app/shell/channel_command_items.h"
#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/views/tree_settings/settings_view.h"
#include "common/drag_data.h"

namespace mv {

namespace {

using namespace menu_member;

// Pairs each menu member with its handler. Both the dispatch and the list of answered members read
// this table, so a new command needs its entry here to be reachable. Cut has an entry of its own,
// but its handler only copies.
constexpr MenuReceiver<SettingsView> kReceivers[] = {
    {kChannels, &SettingsView::mnuChannels_Click},
    {kChannelModify, &SettingsView::mnuChannelModify_Click},
    {kChannelsBalance, &SettingsView::mnuChannelsBalance_Click},
    {kChannelsTare, &SettingsView::mnuChannelsTare_Click},
    {kChannelsCalibrate, &SettingsView::mnuChannelsCalibrate_Click},
    {kChannelsMeasureSensor, &SettingsView::mnuChannelsMeasureSensor_Click},
    {kChannelsDynamicBalance, &SettingsView::mnuChannelsDynamicBalance_Click},
    {kChannelCopySettings, &SettingsView::mnuChannelCopySettings_Click},
    {kChannelPasteSettings, &SettingsView::mnuChannelPasteSettings_Click},
    {kChannelSaveSettings, &SettingsView::mnuChannelSaveSettings_Click},
    {kChannelLoadSettings, &SettingsView::mnuChannelLoadSettings_Click},
    {kChannelSaveFlash, &SettingsView::mnuChannelSaveFlash_Click},
    {kChannelsLoadFlash, &SettingsView::mnuChannelsLoadFlash_Click},
    {kChannelsLoadDefault, &SettingsView::mnuChannelsLoadDefault_Click},
    {kEditCut, &SettingsView::mnuEditCut_Click},
    {kEditCopy, &SettingsView::mnuEditCopy_Click},
    {kEditPaste, &SettingsView::mnuEditPaste_Click},
};

}  // namespace

std::vector<std::string_view> SettingsView::AnsweredMembers() {
  return MembersOf<SettingsView>(kReceivers);
}

bool SettingsView::HandleMenuCommand(std::string_view member) {
  return AnswerMenuCommand<SettingsView>(kReceivers, *this, member);
}

// The header row and rows outside the grid give -1, which callers test as "no channel".
void SettingsView::SetCurrentChannel(int32_t row) {
  current_channel_id_ = row >= 1 && row < grid_->Rows() ? grid_->RowData(row) : -1;
}

// Moves current_channel_id_ along as it goes: rows 2 to 4 with channels 7, 9 and 5 return {7, 9,
// 5} and leave 5 as current. Code that needs the current row's channel must set it again
// afterwards.
std::vector<int32_t> SettingsView::SelectedChannelIDs() {
  std::vector<int32_t> ids;
  for (int32_t r = SelFirstRow(); r <= SelLastRow(); ++r) {
    SetCurrentChannel(r);
    if (current_channel_id_ != -1) ids.push_back(current_channel_id_);
  }
  return ids;
}

// Defined in this source file because its callers pass lambdas written here; code in another
// source file could not instantiate it.
template <typename Command>
void SettingsView::ConfirmedOnSelection(Command command) {
  // Asked before the selection is read, so a refusal leaves current_channel_id_ untouched as well.
  if (!host_->ConfirmAction()) return;
  std::vector<int32_t> ids = SelectedChannelIDs();
  ChannelCommands commands(*document_);
  command(commands, ids);
}

// Sets the menu items to what the selected channels allow together. Each item's code is its index
// into the allowed set. The items switched off at the end must stay after the loop, so that they
// prevail if the table covers them too.
void SettingsView::mnuChannels_Click() {
  std::vector<int32_t> ids = SelectedChannelIDs();
  const AllowedCommands allowed = ChannelCommands(*document_).ChannelsAllowedCommands(ids);
  for (const ChannelCommandItem& entry : kChannelCommandItems) {
    host_->SetMenuEnabled(entry.item, allowed[static_cast<size_t>(entry.code)]);
  }
  // Hide and Show All belong to the channel table; this view deletes no
  // channels.
  host_->SetMenuEnabled("mnuChannelsHide", false);
  host_->SetMenuEnabled("mnuChannelsShowAll", false);
  host_->SetMenuEnabled("mnuChannelDelete", false);
}

// Works on the whole selection and asks no confirmation here, unlike the commands that go through
// ConfirmedOnSelection.
void SettingsView::mnuChannelModify_Click() {
  std::vector<int32_t> ids = SelectedChannelIDs();
  ChannelCommands(*document_).ConfigureChannels(ids);
}

// Copying, pasting, loading and saving settings act on the grid's current row alone, even when
// more rows are selected, so the channel is taken afresh from that row.
void SettingsView::mnuChannelCopySettings_Click() {
  SetCurrentChannel(grid_->Row());
  ChannelCommands(*document_).ChannelCopySettingsToClipboard(current_channel_id_);
}

void SettingsView::mnuChannelPasteSettings_Click() {
  SetCurrentChannel(grid_->Row());
  // The paste command takes a list, so the one channel is wrapped in an array of one.
  const int32_t ids[] = {current_channel_id_};
  ChannelCommands(*document_).ChannelsPasteSettingsFromClipboard(ids);
}

void SettingsView::mnuChannelLoadSettings_Click() {
  SetCurrentChannel(grid_->Row());
  ChannelCommands(*document_).ChannelLoadSettings(current_channel_id_);
}

void SettingsView::mnuChannelSaveSettings_Click() {
  SetCurrentChannel(grid_->Row());
  ChannelCommands(*document_).ChannelSaveSettings(current_channel_id_);
}

void SettingsView::mnuChannelSaveFlash_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsSaveFlash(ids);
  });
}

// Balance, tare and dynamic balance are one channel command and differ only in the mode passed.
void SettingsView::mnuChannelsBalance_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsBalance(ids, kBalanceModeBalance);
  });
}

void SettingsView::mnuChannelsTare_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsBalance(ids, kBalanceModeTare);
  });
}

void SettingsView::mnuChannelsDynamicBalance_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsBalance(ids, kBalanceModeDynamic);
  });
}

void SettingsView::mnuChannelsCalibrate_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsCalibrate(ids);
  });
}

void SettingsView::mnuChannelsLoadDefault_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsLoadDefault(ids);
  });
}

void SettingsView::mnuChannelsLoadFlash_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsLoadFromFlash(ids);
  });
}

void SettingsView::mnuChannelsMeasureSensor_Click() {
  ConfirmedOnSelection([](ChannelCommands& c, std::vector<int32_t>& ids) {
    c.ChannelsMeasureSensor(ids);
  });
}

// The first press on a column sorts it ascending and a repeated press turns the order round:
// presses on 3, 3, 5 give 3 ascending, 3 descending, 5 ascending.
void SettingsView::HeaderSort(int32_t col) {
  // The editor must be applied before the rows move, while the selection still covers the rows it
  // was opened for.
  CommitCellEdit();
  if (col != sort_column_) {
    sort_column_ = col;
    sort_descending_ = false;
  } else {
    sort_descending_ = !sort_descending_;
  }
  // Narrows the selection to the sorted column. The remembered values need no reordering, as they
  // are kept by channel identifier and not by row.
  grid_->SetCol(col);
  grid_->SetColSel(col);
  grid_->Sort(col, sort_descending_);
}

void SettingsView::DoubleClick(GridPress hit) {
  // Goes on only if the press was recorded on a name, so a double-click on the header or in a
  // parameter cell configures nothing.
  if (hit == GridPress::kHeader || header_pressed_ || !name_pressed_) return;
  SetCurrentChannel(grid_->Row());
  // Reads the selection itself, so all selected channels are configured, not just the one
  // double-clicked.
  mnuChannelModify_Click();
}

void SettingsView::RightReleaseOnName() {
  // The release that ends a drag must not open the menu as well; the flag is still set while
  // DragChannels runs.
  if (right_dragging_) return;
  // Applies an open edit first, so that commands chosen from the menu find the edited value
  // already written.
  CommitCellEdit();
  SetCurrentChannel(grid_->Row());
  if (current_channel_id_ != -1) host_->ShowChannelsMenu();
}

void SettingsView::RightDragOverSelection() {
  if (grid_->Rows() < 2 || right_dragging_) return;
  // Further mouse moves that arrive during the drag return at the check above instead of starting
  // a second one. The flag is cleared below whether or not a drag took place.
  right_dragging_ = true;
  const std::vector<int32_t> ids = SelectedChannelIDs();
  DragData data;
  std::vector<ChannelID> list(ids.begin(), ids.end());
  // The drag starts only if the list could be put into the drag data.
  if (SetChannelListDragData(&data, static_cast<int16_t>(list.size()), list)) {
    host_->DragChannels(data);
  }
  right_dragging_ = false;
}

}  // namespace mv
