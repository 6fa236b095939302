// The rows of the channel table: one per channel of every device family.

#include <string>
#include <vector>

#include "app/document/document_context.h"
#include "app/views/display/channel_cell_text.h"
#include "app/views/display/channel_table_view.h"
#include "common/server_types.h"

namespace mv {
namespace {

// Digits of the values a family gives (the virtual channels').
constexpr int16_t kGivenValueDigits = 5;
constexpr int32_t kTableFullId = 1496;

// Switches the grid's repainting on when it goes, so a fill that a device
// ends with an error leaves the grid repainting.
class RepaintGuard {
 public:
  // Repainting goes off here and on again in the destructor, whichever way the scope is left. The
  // earlier state is not kept, so a guard inside another would switch repainting on too early.
  explicit RepaintGuard(ChannelGrid& grid) : grid_(grid) { grid_.SetRedraw(false); }
  ~RepaintGuard() { grid_.SetRedraw(true); }
  RepaintGuard(const RepaintGuard&) = delete;
  RepaintGuard& operator=(const RepaintGuard&) = delete;

 private:
  ChannelGrid& grid_;
};

std::string Number(int32_t value) { return std::to_string(value); }

}  // namespace

// Only exceptions derived from std::exception are held back here. SwitchInterval calls FillGrid
// directly and does not have this protection.
void ChannelTableView::RefreshContents() {
  try {
    FillGrid();
  } catch (const std::exception&) {
    // A device that fails ends the fill; the rows written so far stay and
    // the next refresh tries again.
  }
}

// The id lives in the item data of the name cell, so it belongs to the row itself and not to a row
// number. -1 stands for no channel.
int32_t ChannelTableView::GetRowChannelID(int32_t row) const {
  if (row < 1 || row > grid_.RowCount()) return -1;
  return grid_.CellItemData(row, kColName);
}

void ChannelTableView::MapRow(int32_t row, int32_t id) {
  if (row == -1 || id == -1) return;
  row_map_[id] = row;
}

// row_map_ is only a shortcut and can be out of date after rows were sorted or removed, so the
// row's own id decides. If id 12 is mapped to row 3 but row 3 now holds 40, the entry is dropped
// and the answer is -1 until MapRow enters the id again.
int32_t ChannelTableView::FindRow(int32_t id) {
  const auto entry = row_map_.find(id);
  if (entry == row_map_.end()) return -1;
  if (GetRowChannelID(entry->second) == id) return entry->second;
  row_map_.erase(entry);
  return -1;
}

void ChannelTableView::ApplyColumnLayout(int32_t id) {
  grid_.AddRow();
  const int32_t row = grid_.RowCount();
  for (int32_t column = 1; column <= kChannelTableColumns; ++column) {
    const bool left = column <= kColDevice || column == kColDescription;
    grid_.SetCellAlignment(row, column, left ? kAlignLeft : kAlignRight);
  }
  // Looked at only when a row is appended. A row that is reused for another channel keeps the
  // visibility it had.
  if (hidden_ids_ && hidden_ids_->contains(id)) {
    grid_.SetRowVisible(row, false);
    rows_hidden_ = true;
  }
}

// Makes sure that `row` exists, or returns false when the table is full. Appending one row is
// enough because FillGrid counts up by one. The message appears once, as full_reported_ stays set
// for later refreshes.
bool ChannelTableView::PrepareRow(int32_t row, int32_t id) {
  if (row > kMaxTableRows) {
    if (!full_reported_) {
      full_reported_ = true;
      host_.ShowMessage(DocumentTextWith(
          kTableFullId,
          "The channel table lists at most |1 channels; the channels after them are not shown.",
          Number(kMaxTableRows)));
    }
    return false;
  }
  if (grid_.RowCount() < row) ApplyColumnLayout(id);
  return true;
}

void ChannelTableView::WriteNames(int32_t row, int32_t id, const std::string& name,
                                  const std::string& type, const std::string& device) {
  SetCellText(row, kColName, name, true);
  grid_.SetCellItemData(row, kColName, id);
  SetCellText(row, kColType, type, true);
  SetCellText(row, kColDevice, device, true);
  grid_.SetCellItemData(row, kColDevice, id);
  // This mark decides later whether the cell can be edited and whether CommitOutput writes to the
  // channel.
  grid_.SetCellItemData(row, kColValue, commands_.IsChannelWritable(id) ? 1 : -1);
}

// Takes the id from the row, so WriteNames must have stored it before. `update_values` is set for
// rows whose values WriteRow did not write itself.
void ChannelTableView::FinishRow(int32_t row, bool update_values) {
  const int32_t id = GetRowChannelID(row);
  MapRow(row, id);
  if (update_values) UpdateValues(id);
}

// Overwrites the rows in place from row 1 instead of clearing the grid, which keeps the selection
// and visibility of existing rows. Surplus rows are then removed from the end: with 10 old rows
// and 7 channels, rows 10, 9 and 8 go.
void ChannelTableView::FillGrid() {
  RepaintGuard repaint(grid_);
  int32_t row = 1;
  // Family by family, device by device, every channel as its family shows it.
  bool full = false;
  for (const DeviceFamily* family : document_.families().All()) {
    for (int16_t index = 0; index < family->table_size() && !full; ++index) {
      std::vector<TableRow> rows;
      family->AppendTableRows(document_, index, &rows);
      for (const TableRow& entry : rows) {
        if (!PrepareRow(row, entry.id)) {
          // The break leaves only the current device's rows; the flag stops the device loops of
          // this family and of those after it.
          full = true;
          break;
        }
        WriteRow(row, entry);
        ++row;
      }
    }
  }
  while (row <= grid_.RowCount()) grid_.RemoveRow(grid_.RowCount());
  // Sorting follows the removal of surplus rows, so no leftover is mixed in among the current
  // ones. It can move rows away from the numbers MapRow noted, which FindRow detects.
  SortGrid();
  UpdateLogGroupStatus();
  // Reached only by a complete fill. If a device fails, the ids stay and still hide matching rows
  // that a later fill appends.
  hidden_ids_.reset();
}

void ChannelTableView::WriteRow(int32_t row, const TableRow& entry) {
  const LocaleInfo& locale = services_.locale;
  WriteNames(row, entry.id, entry.name, entry.type, entry.device);
  SetCellText(row, kColSlot, entry.slot, true);
  grid_.SetCellItemData(row, kColSlot, entry.slot_data);
  SetCellText(row, kColChannel, entry.channel_number, true);
  grid_.SetCellItemData(row, kColChannel, entry.id);
  switch (entry.interval_kind) {
    case TableRow::Interval::kMilliseconds:
      SetCellText(row, kColInterval, IntervalText(entry.interval, show_hz_, locale), true);
      break;
    case TableRow::Interval::kRate:
      SetCellText(row, kColInterval, RateIntervalText(entry.interval, show_hz_, locale), true);
      break;
    case TableRow::Interval::kMillisecondsOrAuto:
      // An interval of 0 or less shows as "*AUTO*", and TypedInterval reads that text back as 0.
      SetCellText(row, kColInterval,
                  entry.interval > 0 ? IntervalText(entry.interval, show_hz_, locale) : "*AUTO*",
                  true);
      break;
  }
  switch (entry.values) {
    // Nothing is written here, because FinishRow fetches the values of these rows through
    // UpdateValues.
    case TableRow::Values::kUpdate: break;
    case TableRow::Values::kChannel:
      if (entry.channel) WriteChannelValues(row, *entry.channel);
      break;
    case TableRow::Values::kGiven:
      // NoValue marks a missing reading and must be caught before formatting, or it would be shown
      // as if it were a measured number.
      if (entry.value != NoValue) {
        SetValueCell(row, kColValue,
                     ValueText(entry.value, kGivenValueDigits, 0, -1, entry.units, locale),
                     entry.quality, false);
      } else {
        SetValueCell(row, kColValue, "N/A", kQualityDisconnected, false);
      }
      SetCellText(row, kColBalance, "N/A", false);
      SetCellText(row, kColTare, "N/A", false);
      SetCellText(row, kColLowPeak, "N/A", true);
      SetCellText(row, kColHighPeak, "N/A", true);
      break;
  }
  SetCellText(row, kColDescription, entry.description, true);
  FinishRow(row, entry.values == TableRow::Values::kUpdate);
}

void ChannelTableView::WriteChannelValues(int32_t row, clsBasicChannel& channel) {
  const LocaleInfo& locale = services_.locale;
  const std::string units = channel.Units();
  const int16_t digits = channel.Digits();
  // Formats in the channel's own exponent and decimals, for the current and peak values. It does
  // not test for NoValue, so each caller does that first.
  const auto own = [&](double value) {
    return ValueText(value, digits, channel.DefaultExponent(), channel.PostcommaDigits(), units,
                     locale);
  };
  // Balance and tare come with units of their own, so the channel's exponent and decimals are not
  // used for them. The test for NoValue is included here.
  const auto automatic = [&](double value, const std::string& value_units) {
    return value == NoValue ? std::string("N/A")
                            : ValueText(value, digits, kAutomaticExponent, -1, value_units,
                                        locale);
  };
  const double value = channel.CurrentValue();
  if (value == NoValue) {
    SetValueCell(row, kColValue, "N/A", kQualityDisconnected, false);
  } else {
    // No quality is read from the channel here, so a present value is passed on as good.
    SetValueCell(row, kColValue, own(value), kQualityGood, false);
  }
  SetCellText(row, kColBalance, automatic(channel.BalanceValue(), channel.BalanceUnits()),
              channel.BalanceUse());
  SetCellText(row, kColTare, automatic(channel.TareValue(), channel.TareUnits()),
              channel.TareUse());
  const double low = channel.PeakValueLow();
  const double high = channel.PeakValueHigh();
  SetCellText(row, kColLowPeak, low == NoValue ? "N/A" : own(low), true);
  SetCellText(row, kColHighPeak, high == NoValue ? "N/A" : own(high), true);
}

}  // namespace mv
