// In-place editing of the settings view: presses and keys that open an
// editor, its placement and entries, and the commit that writes the value
// into every selected row.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/document/document_context.h"
#include "app/views/tree_settings/parameter_cell_text.h"
#include "app/views/tree_settings/settings_view.h"
#include "platform/rounding.h"
#include "platform/utf8.h"

namespace mv {

namespace {

// The smallest cell, in twips, that takes an editor.
constexpr int32_t kMinEditorCell = 16;

// Clamps as a double before the cast, because converting a value outside the int32_t range is
// undefined; 3e9 becomes 2147483647.
int32_t RoundToInt32(float value) {
  const double r = RoundHalfEven(static_cast<double>(value));
  return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

}  // namespace

// Row and RowSel are the two ends of the selection in either order, so Row 5 with RowSel 2 gives
// rows 2 to 5. The floor of 1 keeps row 0 out of what a commit writes.
int32_t SettingsView::SelFirstRow() const {
  return std::max(1, std::min(grid_->Row(), grid_->RowSel()));
}
int32_t SettingsView::SelLastRow() const { return std::max(grid_->Row(), grid_->RowSel()); }
int32_t SettingsView::SelFirstCol() const { return std::min(grid_->Col(), grid_->ColSel()); }
int32_t SettingsView::SelLastCol() const { return std::max(grid_->Col(), grid_->ColSel()); }

// Enter (13) and codes above 26 open the editor; other control codes are ignored.
void SettingsView::KeyPress(int32_t code) {
  if (code == 13 || code > 26) StartCellEdit(code);
}

// A parameter cell opens on the second press: the first press on row 3, column 2 only stores that
// place, and the next press there finds it unchanged and starts the edit. Header presses sort and
// leave the stored place alone.
void SettingsView::LeftPress(GridPress hit, int32_t header_col) {
  if (grid_->Rows() < 2) return;
  name_pressed_ = false;
  if (hit == GridPress::kHeader) {
    header_pressed_ = true;
    HeaderSort(header_col);
    return;
  }
  header_pressed_ = false;
  if (hit == GridPress::kParameterCell && grid_->Col() >= 1) {
    if (grid_->Row() == press_row_ && grid_->Col() == press_col_) {
      StartCellEdit(13);
    } else {
      press_row_ = grid_->Row();
      press_col_ = grid_->Col();
    }
  } else if (hit == GridPress::kCurrentRowName || hit == GridPress::kParameterCell) {
    name_pressed_ = true;
  }
}

// Each refusal returns before editor_ is assigned, so a cell that takes no editor leaves the
// current editor state as it was.
void SettingsView::StartCellEdit(int32_t key) {
  const int32_t row = grid_->Row();
  const int32_t col = grid_->Col();
  if (col < 1 || row < 1 || row >= grid_->Rows()) return;
  if (grid_->CellBackColor(row, col) == kGreyCellColor) return;
  const clsSettParameter* p = columns_.AtColumn(col);
  if (p == nullptr) return;
  const bool fits = grid_->ColWidth(col) >= kMinEditorCell && grid_->RowHeight(row) >= kMinEditorCell;
  CellEditor editor;
  editor.row = row;
  editor.col = col;
  const float last = LastValue(row, col);
  switch (p->VarType) {
    case kParamDecimal:
      editor.kind = CellEditor::Kind::kText;
      // A key above 32 replaces the cell's text: 53 opens the box with "5" and the caret behind
      // it. Enter keeps the text and puts the caret at 1000, past the end of any shorter text.
      if (key > 32 || key < 0) {
        editor.text = Utf8Of(key);
        editor.caret = 1;
      } else {
        editor.text = grid_->TextMatrix(row, col);
        editor.caret = 1000;
      }
      break;
    case kParamChoice:
    case kParamCodedList:
      editor.kind = CellEditor::Kind::kList;
      for (int32_t i = p->IntMin; i <= p->IntMax; ++i) {
        const bool coded = p->VarType == kParamCodedList;
        const int32_t data = coded ? RoundToInt32(p->CollectionVal(i)) : i;
        const bool match = coded ? last == p->CollectionVal(i) : last == static_cast<float>(i);
        // The size before the push is the index this entry is about to get: with IntMin 2, i = 4
        // selects index 2. Without a match selected stays -1, and a commit then writes nothing.
        if (match) editor.selected = static_cast<int32_t>(editor.entries.size());
        editor.entries.push_back({p->SelectionText(i), data});
      }
      break;
    case kParamChannelList: {
      const ChannelPtr channel = RowChannel(row);
      std::vector<int16_t> values;
      std::vector<std::string> texts;
      const int32_t count = channel ? channel->GetListItems(p->id, &values, &texts) : 0;
      // Limits the count to what both vectors hold, so a count of 5 with 3 texts lists 3 entries.
      const int32_t known =
          std::min<int32_t>(count, static_cast<int32_t>(std::min(values.size(), texts.size())));
      // A list of fewer than two entries offers no choice, so no editor opens.
      if (known < 2) return;
      editor.kind = CellEditor::Kind::kList;
      for (int32_t i = 0; i < known; ++i) {
        if (static_cast<float>(values[i]) == last) editor.selected = i;
        editor.entries.push_back({texts[i], values[i]});
      }
      break;
    }
    default:
      return;
  }
  if (!fits) return;
  editor_ = std::move(editor);
  window_->ShowEditor(editor_);
}

// Writes the open editor's value and hides it; without an open editor it does nothing, which ends
// the nested call from the focus change.
void SettingsView::CommitCellEdit() {
  if (editor_.kind == CellEditor::Kind::kNone) return;
  // Taken first: hiding the editor moves the focus, which commits again.
  const CellEditor editor = std::exchange(editor_, CellEditor{});
  // The column the editor was opened over, whatever is current now.
  const int32_t col = editor.col;
  const clsSettParameter* p = columns_.AtColumn(col);
  if (p != nullptr && editor.kind == CellEditor::Kind::kText && p->VarType == kParamDecimal) {
    // The limits apply before the text is formatted, so the cell shows the value really sent, not
    // the one typed.
    const float value = ClampToLimits(ReadTypedNumber(editor.text, Program().locale), *p);
    ApplyToRows(*p, col, value, PrefixedNumberText(value, Program().locale));
  } else if (p != nullptr && editor.kind == CellEditor::Kind::kList && editor.selected >= 0 &&
             editor.selected < static_cast<int32_t>(editor.entries.size())) {
    const CellEditor::Entry& entry = editor.entries[editor.selected];
    int32_t code = static_cast<int16_t>(entry.data);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: IntMin 3 with IntMax 1 gives 3.
    if (p->VarType == kParamChoice) code = std::clamp(code, p->IntMin, std::max(p->IntMin, p->IntMax));
    if (p->VarType == kParamChoice || p->VarType == kParamCodedList ||
        p->VarType == kParamChannelList) {
      ApplyToRows(*p, col, static_cast<float>(code), entry.text);
    }
  }
  window_->HideEditor();
}

void SettingsView::CancelCellEdit() {
  if (editor_.kind == CellEditor::Kind::kNone) return;
  // Cleared before hiding, so the commit that the focus change triggers finds no editor and the
  // cancelled value is not written.
  editor_ = CellEditor{};
  window_->HideEditor();
}

// Only the sign of move counts, and the row stays between the fixed rows and the last row. The
// commit must come before SetRow, since ApplyToRows takes its rows from the grid's current
// selection.
void SettingsView::FinishCellEdit(int32_t move) {
  int32_t row = grid_->Row();
  CommitCellEdit();
  if (move > 0 && row < grid_->Rows() - 1) ++row;
  if (move < 0 && row > grid_->FixedRows()) --row;
  grid_->SetRow(row);
}

void SettingsView::MarkWritten(int32_t row, int32_t col, float value) {
  RowValues& values = ValuesOfRow(row);
  if (col >= 0 && col < static_cast<int32_t>(values.size())) {
    values[col] = {kWrittenValueMarker, value};
  }
}

// Rows with an empty cell in this column, or without a channel, are skipped, so a mixed selection
// changes only the rows that show a value here.
void SettingsView::ApplyToRows(const clsSettParameter& p, int32_t col, float value,
                               const std::string& text) {
  const int32_t first = SelFirstRow();
  const int32_t last = std::min(SelLastRow(), grid_->Rows() - 1);
  const int32_t ids[] = {p.id};
  const float values[] = {value};
  // Every channel takes its value before the first one sends, so a block
  // of channels on one device is sent in one go.
  for (int32_t r = first; r <= last; ++r) {
    if (grid_->TextMatrix(r, col).empty()) continue;
    const ChannelPtr channel = RowChannel(r);
    if (!channel) continue;
    channel->SetParameters(1, ids, values);
    grid_->SetTextMatrix(r, col, text);
    MarkWritten(r, col, value);
  }
  for (int32_t r = first; r <= last; ++r) {
    if (grid_->TextMatrix(r, col).empty()) continue;
    if (const ChannelPtr channel = RowChannel(r)) channel->SendParameters();
  }
}

}  // namespace mv
