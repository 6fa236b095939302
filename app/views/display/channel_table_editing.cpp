// In-place editing of the channel table: names, descriptions, intervals and
// output values.

#include "app/views/display/channel_cell_text.h"
#include "app/views/display/channel_table_view.h"
#include "common/number_text.h"
#include "platform/utf8.h"

namespace mv {
namespace {

constexpr int32_t kEnter = 13;

}  // namespace

// Names, intervals and descriptions can be edited in any selected row. A value can be edited only
// where WriteNames marked the cell with item data 1, meaning the channel is writable.
bool ChannelTableView::IsEditableColumn(int32_t row, int32_t column) const {
  if (row < 0 || !grid_.CellSelected(row, column)) return false;
  if (column == kColName || column == kColInterval || column == kColDescription) return true;
  return column == kColValue && grid_.CellItemData(row, column) == 1;
}

// Null when the row is outside the grid or holds no channel id. The lookup may also find nothing,
// so the commit methods skip a null channel.
ChannelPtr ChannelTableView::GetRowChannel(int32_t row) const {
  const int32_t id = GetRowChannelID(row);
  return id == -1 ? nullptr : document_.GetChannelByID(id);
}

// Opens an edit or refuses it with nullopt. Control codes 1 to 31 other than Enter are refused;
// code 65 starts the box with "A", while 0 and Enter offer the old text. The column and old text
// are kept for EditEnding to compare with.
std::optional<ChannelTableView::EditStart> ChannelTableView::EditRequest(int32_t row,
                                                                         int32_t column,
                                                                         int32_t char_code) {
  if (suppress_edit_) return std::nullopt;
  if (char_code >= 1 && char_code <= 31 && char_code != kEnter) return std::nullopt;
  if (!IsEditableColumn(row, column)) return std::nullopt;
  current_column_ = column;
  edit_start_text_ = grid_.CellText(row, column);
  edit_in_progress_ = true;
  // A typed character replaces the old value; otherwise the whole text is
  // offered selected.
  if (char_code >= 32) return EditStart{Utf8Of(char_code), false};
  return EditStart{edit_start_text_, true};
}

void ChannelTableView::EditEnding(int32_t row, int32_t column, const std::string& box_text) {
  edit_in_progress_ = false;
  // Text from a column other than the one the edit started in is dropped.
  if (column == current_column_) {
    grid_.SetCellText(row, column, box_text);
    // An unchanged name is not committed, so it is not copied to the other selected rows. In the
    // other columns even unchanged text is committed.
    if (column != kColName || grid_.CellText(row, column) != edit_start_text_) {
      CommitCellEdit(row, column);
    }
  }
  grid_.SetRedraw(true);
}

// One edit applies to all of these rows: the visible ones whose cell in this column is selected.
std::vector<int32_t> ChannelTableView::CommitRows(int32_t column) const {
  std::vector<int32_t> rows;
  for (int32_t row = 1; row <= grid_.RowCount(); ++row) {
    if (grid_.RowVisible(row) && grid_.CellSelected(row, column)) rows.push_back(row);
  }
  return rows;
}

void ChannelTableView::CommitCellEdit(int32_t row, int32_t column) {
  grid_.SetRedraw(true);
  // Copied before the loop, which rewrites cells with what each channel kept; every row must get
  // the text as typed.
  const std::string text = grid_.CellText(row, column);
  const std::vector<int32_t> rows = CommitRows(column);
  switch (column) {
    case kColName:
    case kColDescription:
      for (int32_t r : rows) {
        const ChannelPtr channel = GetRowChannel(r);
        if (!channel) continue;
        if (column == kColName) {
          channel->SetName(text);
        } else {
          channel->SetDescription(text);
        }
        document_.bDocumentChanged = true;
        // The cell shows what the channel keeps.
        grid_.SetCellText(r, column, column == kColName ? channel->Name() : channel->Description());
      }
      break;
    case kColValue:
      CommitOutput(rows, text);
      break;
    case kColInterval:
      CommitInterval(rows, text);
      break;
    default:
      return;
  }
  host_.RequestRefresh();
}

// `text` is a copy because the loop shortens it. With unit "V", "2.5V" becomes "2.5" at the first
// row, and the next row finds no unit left to cut.
void ChannelTableView::CommitOutput(const std::vector<int32_t>& rows, std::string text) {
  for (int32_t r : rows) {
    // Selected rows may mix writable and read-only channels; the read-only ones are passed over.
    if (grid_.CellItemData(r, kColValue) != 1) continue;
    const ChannelPtr channel = GetRowChannel(r);
    if (!channel) continue;
    // The unit typed after the number is cut, for this row and the next.
    const std::string units = channel->Units();
    if (!units.empty() && text.size() >= units.size() &&
        text.compare(text.size() - units.size(), units.size(), units) == 0) {
      text.erase(text.size() - units.size());
    }
    double value = 0;
    // A text that is no number ends the commit for the remaining rows too. Outputs set before it
    // stay set.
    if (!ParseLocaleNumber(text, services_.locale.decimal_separator, &value)) return;
    (void)commands_.SetChannelOutput(channel->id(), value);
  }
}

void ChannelTableView::CommitInterval(const std::vector<int32_t>& rows, const std::string& text) {
  const double interval = TypedInterval(text, show_hz_, services_.locale);
  // Comes before the first interval is put, with SendAllParam after the last, so the pair encloses
  // the changes of all rows.
  commands_.SetLocalParam();
  int32_t noted_code = 0;
  std::string noted_name;
  bool noted = false;
  for (int32_t r : rows) {
    const ChannelPtr channel = GetRowChannel(r);
    if (!channel) continue;
    channel->PutScanInterval(interval);
    const int16_t code = channel->IntervalSetError();
    // Only the first channel that reports a code is noted, so an edit over many rows shows at most
    // one message. The remaining rows still get the interval.
    if (code != 0 && !noted) {
      noted = true;
      noted_code = code;
      noted_name = channel->Name();
    }
    document_.bDocumentChanged = true;
    // The cell shows what was asked for until the refresh shows what the
    // channel holds.
    grid_.SetCellText(r, kColInterval, IntervalText(interval, show_hz_, services_.locale));
  }
  commands_.SendAllParam();
  const int32_t message = IntervalMessageId(noted_code);
  if (message == 0) return;
  std::string shown = Text(message);
  // The message text may hold "|1" as the place for the channel's name; without it the text is
  // shown unchanged.
  const size_t at = shown.find("|1");
  if (at != std::string::npos) shown.replace(at, 2, noted_name);
  host_.ShowMessage(shown);
}

}  // namespace mv
