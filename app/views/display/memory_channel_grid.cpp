/*
 * Holds a table as a vector of rows, each with one cell per column, and tells a change observer
 * what was altered. Rows and columns count from 1 for callers and from 0 in the vectors; At
 * converts and gives null outside the grid, so that readers fall back to defaults and writers do
 * nothing. While repainting is off, CellChanged and Changed only set pending_, and SetRedraw sends
 * a single report for it when repainting comes back on.
 */
#include "app/views/display/memory_channel_grid.h"

#include <algorithm>

#include "common/number_text.h"

namespace mv {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0 or >0 as `a` sorts before, with or after `b`, ASCII letter case ignored.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned so that bytes from 0x80 up sort after the ASCII letters even where char
    // is signed.
    const auto x = static_cast<unsigned char>(Lower(a[i]));
    const auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When the common part is equal the shorter text comes first: "Ch1" before "ch10".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

bool MemoryChannelGrid::ValidCell(int32_t row, int32_t column) const {
  return row >= 1 && row <= RowCount() && column >= 1 && column <= ColumnCount();
}

MemoryChannelGrid::Cell* MemoryChannelGrid::At(int32_t row, int32_t column) {
  // The pointer leads into the vectors and holds only until rows or columns are added, removed or
  // sorted.
  return ValidCell(row, column) ? &rows_[row - 1].cells[column - 1] : nullptr;
}

const MemoryChannelGrid::Cell* MemoryChannelGrid::At(int32_t row, int32_t column) const {
  return ValidCell(row, column) ? &rows_[row - 1].cells[column - 1] : nullptr;
}

void MemoryChannelGrid::CellChanged(int32_t row, int32_t column) {
  if (!redraw_) {
    pending_ = true;
  } else if (change_observer_) {
    change_observer_(GridChange{GridChange::kCell, row, column});
  }
}

void MemoryChannelGrid::Changed() {
  if (!redraw_) {
    pending_ = true;
  } else if (change_observer_) {
    change_observer_(GridChange{});
  }
}

void MemoryChannelGrid::AddColumn(const std::string& key, const std::string& header,
                                  int32_t width) {
  columns_.push_back(Column{key, header, std::max(width, 0)});
  // Rows must grow with the columns: ValidCell checks against columns_ alone, so a shorter row
  // would be read past its end.
  for (Row& row : rows_) row.cells.resize(columns_.size());
  Changed();
}

std::string MemoryChannelGrid::ColumnHeader(int32_t column) const {
  return column >= 1 && column <= ColumnCount() ? columns_[column - 1].header : std::string();
}

void MemoryChannelGrid::SetColumnHeader(int32_t column, const std::string& header) {
  if (column < 1 || column > ColumnCount()) return;
  columns_[column - 1].header = header;
  Changed();
}

int32_t MemoryChannelGrid::ColumnWidth(int32_t column) const {
  return column >= 1 && column <= ColumnCount() ? columns_[column - 1].width : 0;
}

void MemoryChannelGrid::SetColumnWidth(int32_t column, int32_t width) {
  if (column < 1 || column > ColumnCount()) return;
  width = std::max(width, 0);
  columns_[column - 1].width = width;
  // Both observers are called at once, regardless of redraw_ and even when the width is the same
  // as before; the width observer gets the clamped value.
  if (change_observer_) change_observer_(GridChange{GridChange::kColumnWidth, 0, column});
  if (width_observer_) width_observer_(column, width);
}

void MemoryChannelGrid::AddRow() {
  rows_.push_back(Row{true, std::vector<Cell>(columns_.size())});
  Changed();
}

void MemoryChannelGrid::RemoveRow(int32_t row) {
  if (row < 1 || row > RowCount()) return;
  rows_.erase(rows_.begin() + (row - 1));
  // Keeps the current row inside the grid: if row 5 of 5 is current, a removal makes it 4, and
  // removing the only row makes it 0, none.
  if (current_row_ > RowCount()) current_row_ = RowCount();
  Changed();
}

bool MemoryChannelGrid::RowVisible(int32_t row) const {
  return row >= 1 && row <= RowCount() && rows_[row - 1].visible;
}

void MemoryChannelGrid::SetRowVisible(int32_t row, bool visible) {
  if (row < 1 || row > RowCount() || rows_[row - 1].visible == visible) return;
  rows_[row - 1].visible = visible;
  Changed();
}

std::string MemoryChannelGrid::CellText(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr ? cell->text : std::string();
}

void MemoryChannelGrid::SetCellText(int32_t row, int32_t column, const std::string& text) {
  SetCellField(row, column, &Cell::text, text);
}

uint32_t MemoryChannelGrid::CellTextColor(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr ? cell->color : kCellBlack;
}

void MemoryChannelGrid::SetCellTextColor(int32_t row, int32_t column, uint32_t color) {
  SetCellField(row, column, &Cell::color, color);
}

int32_t MemoryChannelGrid::CellItemData(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr ? cell->data : 0;
}

void MemoryChannelGrid::SetCellItemData(int32_t row, int32_t column, int32_t data) {
  if (Cell* cell = At(row, column)) cell->data = data;
}

int32_t MemoryChannelGrid::CellIcon(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr ? cell->icon : -1;
}

void MemoryChannelGrid::SetCellIcon(int32_t row, int32_t column, int32_t icon) {
  SetCellField(row, column, &Cell::icon, icon);
}

void MemoryChannelGrid::SetCellAlignment(int32_t row, int32_t column, uint32_t flags) {
  SetCellField(row, column, &Cell::alignment, flags);
}

uint32_t MemoryChannelGrid::CellAlignment(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr ? cell->alignment : kAlignLeft;
}

bool MemoryChannelGrid::CellSelected(int32_t row, int32_t column) const {
  const Cell* cell = At(row, column);
  return cell != nullptr && cell->selected;
}

void MemoryChannelGrid::SetCellSelected(int32_t row, int32_t column, bool selected) {
  Cell* cell = At(row, column);
  if (cell == nullptr || cell->selected == selected) return;
  cell->selected = selected;
  CellChanged(row, column);
}

void MemoryChannelGrid::ClearSelection() {
  for (Row& row : rows_) {
    for (Cell& cell : row.cells) cell.selected = false;
  }
  Changed();
}

// Gives 0, 0 for an empty grid and all rows while no range is set. Otherwise the stored range is
// cut to the rows there are: in a grid of 5 rows, 3 to 10 becomes 3 to 5, and 8 to 10 becomes 5 to
// 5.
void MemoryChannelGrid::VisibleRowRange(int32_t* first, int32_t* last) const {
  if (rows_.empty()) {
    *first = *last = 0;
    return;
  }
  if (first_in_view_ < 1) {
    *first = 1;
    *last = RowCount();
    return;
  }
  *first = std::min(first_in_view_, RowCount());
  *last = std::clamp(last_in_view_, *first, RowCount());
}

void MemoryChannelGrid::SetRedraw(bool on) {
  const bool was = redraw_;
  redraw_ = on;
  // Only a switch from off to on counts, so calls do not nest: one "on" ends any number of "offs".
  // pending_ is cleared before the observer runs, so that writes it makes with repainting off
  // again are kept for the next report.
  if (on && !was) {
    ++repaints_;
    if (pending_) {
      pending_ = false;
      if (change_observer_) change_observer_(GridChange{});
    }
  }
}

double MemoryChannelGrid::NumberOf(const std::string& text) const {
  // An empty separator must not reach find, which would match at 0 and turn "12" into ".12".
  if (decimal_separator_.empty() || decimal_separator_ == ".") return LeadingNumber(text);
  const size_t at = text.find(decimal_separator_);
  if (at == std::string::npos) return LeadingNumber(text);
  // Only the first separator is replaced: with "," the text "3,14" is read as "3.14".
  return LeadingNumber(text.substr(0, at) + "." + text.substr(at + decimal_separator_.size()));
}

// Whole rows move, so visibility, item data and selection travel with the text; current_row_ keeps
// its number and may then mean another row.
void MemoryChannelGrid::Sort(int32_t column, bool ascending, GridSortType type) {
  if (column < 1 || column > ColumnCount()) return;
  const size_t k = static_cast<size_t>(column - 1);
  auto less = [&](const Row& a, const Row& b) {
    const Cell& x = a.cells[k];
    const Cell& y = b.cells[k];
    switch (type) {
      case GridSortType::kNumericItemData:
        return x.data < y.data;
      case GridSortType::kNumericText:
        return NumberOf(x.text) < NumberOf(y.text);
      case GridSortType::kTextNoCase:
        break;
    }
    return CompareNoCase(x.text, y.text) < 0;
  };
  if (ascending) {
    std::stable_sort(rows_.begin(), rows_.end(), less);
  } else {
    // Swapping the arguments, rather than reversing the result, keeps equal rows in their order:
    // "B", "a", "b" becomes "B", "b", "a".
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const Row& a, const Row& b) { return less(b, a); });
  }
  Changed();
}

void MemoryChannelGrid::SetCurrentCell(int32_t row, int32_t column) {
  current_row_ = row;
  current_column_ = column;
}

void MemoryChannelGrid::SetRowsInView(int32_t first, int32_t last) {
  // Taken as given: VisibleRowRange fits the values to the rows, and a first row below 1 means no
  // range is set.
  first_in_view_ = first;
  last_in_view_ = last;
}

}  // namespace mv
