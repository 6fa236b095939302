#ifndef MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_H_
#define MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/document/settings.h"
#include "app/shell/document_view.h"
#include "app/views/tree_settings/grid_channel_walk.h"
#include "app/views/tree_settings/param_grid.h"
#include "app/views/tree_settings/parameter_columns.h"
#include "app/views/tree_settings/settings_view_host.h"

namespace mv {

// Interval of the value refresh.
inline constexpr int kSettingsRefreshMs = 500;

// What a left-button press on the grid hit, as the window measures it.
enum class GridPress {
  kHeader,           // the header row
  kParameterCell,    // a parameter cell of the current row
  kCurrentRowName,   // the current row outside its parameter cells
  kElsewhere,        // below the last row or outside the current row
};

// The settings view frmSettings without its window: a grid of channel
// parameters, one row per channel of the loggers' cards, the measuring
// systems and the bus networks, one column per parameter, the columns shown
// by the selected parameter groups. Cells are edited in place and written
// to every selected row; blocks are copied and pasted as text; the channel
// menu acts on the selected rows; the selection drags as a channel list.
// Keeps its placement and group selection in the record "WindowSettings".
// The document, grid, window and host are not owned and outlive the view.
class SettingsView : public DocumentView {
 public:
  // Loads the view: caption, then a first RefreshContents.
  SettingsView(clsSettings* document, ParamGrid* grid, SettingsWindow* window,
               SettingsViewHost* host);

  // --- DocumentView ---
  std::string TypeName() const override { return kParameterGridView; }
  // Collects the descriptions of the channel types now configured, rebuilds
  // the group list, then the rows, header and columns.
  void RefreshContents() override;
  void SilentClose() override { window_->Close(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  bool HandleMenuCommand(std::string_view member) override;
  std::string Caption() const override { return window_->Title(); }
  void Show() override { window_->Show(); }
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- The window's side ---
  // The 500 ms tick: refreshes the values when there are rows and shown
  // parameter columns.
  void Tick();
  // Rewrites the cells whose channel values changed since they were shown.
  void UpdateFields();
  // The group list entry `index` was clicked and is now `selected`.
  void GroupClicked(int32_t index, bool selected);
  // A character typed into the grid (a Unicode code point; 13 Enter).
  void KeyPress(int32_t code);
  // A left-button press, after the grid made the pressed cell current;
  // `header_col` is the column of a header press (0 left of column 1).
  void LeftPress(GridPress hit, int32_t header_col = 0);
  // A double-click whose first press was `hit`.
  void DoubleClick(GridPress hit);
  // The right button was released over the name column below the header.
  void RightReleaseOnName();
  // The right button moved over the names of the selected rows: drags the
  // selection's channel list.
  void RightDragOverSelection();
  // The editor's text or selection as the user changed it.
  void EditorTextChanged(const std::string& text) { editor_.text = text; }
  void EditorSelectionChanged(int32_t index) { editor_.selected = index; }
  // Applies the shown editor's value and hides it (nothing when none is
  // shown); the grid's focus, cell change, scrolling and the group list's
  // focus call it.
  void CommitCellEdit();
  // Escape: hides the editor, applying nothing.
  void CancelCellEdit();
  // Enter (0), Down (+1) or Up (-1) in an editor: commits, then keeps or
  // moves the current row within the data rows.
  void FinishCellEdit(int32_t move);

  // --- Menu members ---
  void mnuChannels_Click();
  void mnuChannelModify_Click();
  void mnuChannelCopySettings_Click();
  void mnuChannelPasteSettings_Click();
  void mnuChannelLoadSettings_Click();
  void mnuChannelSaveSettings_Click();
  void mnuChannelSaveFlash_Click();
  void mnuChannelsBalance_Click();
  void mnuChannelsTare_Click();
  void mnuChannelsDynamicBalance_Click();
  void mnuChannelsCalibrate_Click();
  void mnuChannelsLoadDefault_Click();
  void mnuChannelsLoadFlash_Click();
  void mnuChannelsMeasureSensor_Click();
  void mnuEditCopy_Click();
  void mnuEditCut_Click() { mnuEditCopy_Click(); }
  void mnuEditPaste_Click();

  // --- State the window and tests read ---
  const ParameterColumns& columns() const { return columns_; }
  int32_t VisibleColumns() const { return visible_columns_; }
  const CellEditor& editor() const { return editor_; }
  int32_t SortColumn() const { return sort_column_; }
  bool SortDescending() const { return sort_descending_; }
  // The value last shown in a cell (LastValues), found by the row's channel.
  float LastValue(int32_t row, int32_t col) const;
  // The channel identifiers of the selected rows, in grid order.
  std::vector<int32_t> SelectedChannelIDs();
  // The menu members the view answers.
  static std::vector<std::string_view> AnsweredMembers();

 private:
  // What the view keeps of a cell: the value last read from the channel
  // (or the written-value marker) and the value the cell shows.
  struct CellValue {
    float last = 0;
    float shown = 0;
  };
  using RowValues = std::vector<CellValue>;

  void FillGroupList(const std::vector<GridChannel>& channels);
  void FillGrid(const std::vector<GridChannel>& channels);
  void FillRow(int32_t row, const GridChannel& channel);
  void ApplyGroupColumns();
  RowValues& ValuesOfRow(int32_t row);
  ChannelPtr RowChannel(int32_t row);
  void SetCurrentChannel(int32_t row);
  int32_t SelFirstRow() const;
  int32_t SelLastRow() const;
  int32_t SelFirstCol() const;
  int32_t SelLastCol() const;
  void StartCellEdit(int32_t key);
  // Writes `value` into column `col` of every selected row whose cell has
  // a text, then sends each of those channels its parameters.
  void ApplyToRows(const clsSettParameter& parameter, int32_t col, float value,
                   const std::string& text);
  void MarkWritten(int32_t row, int32_t col, float value);
  void HeaderSort(int32_t col);
  // Runs `command` on the selection after "Are you sure?" said Yes.
  template <typename Command>
  void ConfirmedOnSelection(Command command);

  clsSettings* document_;
  ParamGrid* grid_;
  SettingsWindow* window_;
  SettingsViewHost* host_;
  ParameterColumns columns_;
  int32_t visible_columns_ = 0;
  // LastValues by the row's channel identifier, so they follow their rows
  // through a sort.
  std::unordered_map<int32_t, RowValues> last_values_;
  CellEditor editor_;
  int32_t current_channel_id_ = -1;
  int32_t sort_column_ = -1;
  bool sort_descending_ = false;
  int32_t press_row_ = -1;
  int32_t press_col_ = -1;
  bool header_pressed_ = false;
  bool name_pressed_ = false;
  bool right_dragging_ = false;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_H_
