// Copy and paste of cell blocks of the settings view as plain text.
#include <algorithm>

#include "app/document/document_context.h"
#include "app/views/tree_settings/grid_paste_text.h"
#include "app/views/tree_settings/parameter_cell_text.h"
#include "app/views/tree_settings/settings_view.h"

namespace mv {

// Builds one line per selected row from the visible parameter columns; the name column is left out
// even when it is selected.
void SettingsView::mnuEditCopy_Click() {
  std::string text;
  const int32_t last_row = std::min(SelLastRow(), grid_->Rows() - 1);
  for (int32_t r = SelFirstRow(); r <= last_row; ++r) {
    bool first = true;
    for (int32_t c = SelFirstCol(); c <= SelLastCol(); ++c) {
      if (c <= 0 || c >= grid_->Cols() || grid_->ColWidth(c) <= kHiddenColumnWidth) continue;
      // The separator is written before the column is looked up, so a visible column that yields
      // no text still takes up a field: 1.5, nothing, 3 becomes "1.5", tab, tab, "3".
      if (!first) text += '\t';
      first = false;
      const clsSettParameter* p = columns_.AtColumn(c);
      if (p == nullptr) continue;
      if (p->VarType == kParamDecimal) {
        const RowValues& values = ValuesOfRow(r);
        // Decimals are copied from the number kept for the cell, not from the cell's text; the
        // other copied types use the text itself.
        text += GeneralNumberText(values[c].shown, Program().locale);
      } else if (p->VarType >= kParamChoice && p->VarType <= kParamChannelList) {
        text += grid_->TextMatrix(r, c);
      }
    }
    text += "\r\n";
  }
  host_->SetClipboardText(text);
}

void SettingsView::mnuEditPaste_Click() {
  const std::string text = host_->ClipboardText();
  const std::vector<std::vector<std::string>> lines = SplitPasteLines(text);
  if (lines.empty()) return;
  const int32_t start_col = grid_->Col();
  // (row, line) pairs: one line goes into every selected row, several go
  // from the current row down.
  std::vector<std::pair<int32_t, const std::vector<std::string>*>> targets;
  if (IsOnePasteLine(text)) {
    for (int32_t r = SelFirstRow(); r <= SelLastRow(); ++r) targets.push_back({r, &lines[0]});
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      targets.push_back({grid_->Row() + static_cast<int32_t>(i), &lines[i]});
    }
  }
  std::vector<ChannelPtr> written;
  for (const auto& [row, line] : targets) {
    if (row < 1 || row >= grid_->Rows()) continue;  // lines beyond the last row are dropped
    const ChannelPtr channel = RowChannel(row);
    std::vector<int32_t> ids;
    std::vector<float> values;
    int32_t col = start_col;
    // Fields go to visible columns only. Starting at column 2 with column 3 hidden, the fields a
    // and b land in columns 2 and 4.
    for (const std::string& field : *line) {
      while (col < grid_->Cols() && grid_->ColWidth(col) <= kHiddenColumnWidth) ++col;
      if (col > 0 && col < grid_->Cols()) {
        if (const clsSettParameter* p = columns_.AtColumn(col)) {
          // A field that cannot be read for its parameter changes nothing, but still uses up its
          // column, so the fields after it stay aligned.
          if (const auto cell = ReadPastedField(*p, field, channel.get(), Program().locale)) {
            ids.push_back(p->id);
            values.push_back(cell->value);
            grid_->SetTextMatrix(row, col, cell->text);
            MarkWritten(row, col, cell->value);
          }
        }
      }
      ++col;
    }
    // All values of a row go to the channel in one call, with ids and values paired by position.
    if (!ids.empty() && channel) {
      written.push_back(channel);
      channel->SetParameters(static_cast<int32_t>(ids.size()), ids, values);
    }
  }
  // Sending waits until the values of all target rows have been set.
  for (const ChannelPtr& channel : written) channel->SendParameters();
}

}  // namespace mv
