/*
 * Implements the ParamGrid interface on plain vectors, so code written against that interface can
 * run in a test without a table widget. Row 0 is the header: the constructor creates it,
 * SetFormatString fills its texts and Sort leaves it in place, while AddItem appends rows below
 * it. The rows, the widths and cols_ have to agree on the number of columns, which SetCols and
 * NewRow see to. Selection and redraw state are merely stored, and two public counters show how
 * often the format and the cell texts were set.
 */
#ifndef MV_TESTS_APP_VIEWS_TREE_SETTINGS_MEMORY_PARAM_GRID_H_
#define MV_TESTS_APP_VIEWS_TREE_SETTINGS_MEMORY_PARAM_GRID_H_

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/views/tree_settings/param_grid.h"

namespace mv::testing {

// The grid in memory: rows of cells, widths 100 twips per header character,
// rows 240 twips high. Selection: SetRow/SetCol collapse it; tests widen it
// with Select.
class MemoryParamGrid final : public ParamGrid {
 public:
  struct Cell {
    std::string text;
    int32_t color = kDefaultCellColor;
  };
  struct GridRow {
    std::vector<Cell> cells;
    int32_t data = 0;
  };

  // Member initialisers run before this body, so cols_ is already 1 and the header row starts with
  // one cell.
  MemoryParamGrid() { rows_.push_back(NewRow()); }

  // Makes (row, col) current with the block reaching to (row_sel, col_sel).
  void Select(int32_t row, int32_t col, int32_t row_sel, int32_t col_sel) {
    row_ = row;
    col_ = col;
    row_sel_ = row_sel;
    col_sel_ = col_sel;
  }

  int32_t Rows() const override { return static_cast<int32_t>(rows_.size()); }
  int32_t Cols() const override { return cols_; }
  void SetCols(int32_t cols) override {
    cols_ = cols;
    // Growing gives each row default cells and the new columns zero width; shrinking drops texts,
    // colours and widths past the end. Set the column count before the format string, which skips
    // headers that have no column.
    for (GridRow& r : rows_) r.cells.resize(cols);
    widths_.resize(cols, 0);
  }
  int32_t FixedRows() const override { return fixed_rows_; }
  void SetFixedRows(int32_t rows) override { fixed_rows_ = rows; }
  void SetFixedCols(int32_t cols) override { fixed_cols_ = cols; }
  int32_t Row() const override { return row_; }
  int32_t Col() const override { return col_; }
  void SetRow(int32_t row) override { row_ = row_sel_ = row; }
  void SetCol(int32_t col) override { col_ = col_sel_ = col; }
  int32_t RowSel() const override { return row_sel_; }
  int32_t ColSel() const override { return col_sel_; }
  void SetColSel(int32_t col) override { col_sel_ = col; }
  void SetRedraw(bool on) override { redraw_ = on; }
  std::string FormatString() const override { return format_; }
  void SetFormatString(const std::string& format) override {
    format_ = format;
    ++format_sets;
    const std::vector<std::string> texts = FormatHeaderTexts(format);
    for (size_t c = 0; c < texts.size() && c < static_cast<size_t>(cols_); ++c) {
      rows_[0].cells[c].text = texts[c];
      // A header text of four characters gives its column 400 twips; an empty one gives 0.
      widths_[c] = static_cast<int32_t>(texts[c].size()) * 100;
    }
  }
  int32_t ColWidth(int32_t col) const override {
    return col >= 0 && col < cols_ ? widths_[col] : 0;
  }
  void SetColWidth(int32_t col, int32_t twips) override {
    if (col >= 0 && col < cols_) widths_[col] = twips;
  }
  int32_t RowHeight(int32_t) const override { return 240; }
  int32_t RowData(int32_t row) const override { return Valid(row) ? rows_[row].data : 0; }
  void SetRowData(int32_t row, int32_t data) override {
    if (Valid(row)) rows_[row].data = data;
  }
  std::string TextMatrix(int32_t row, int32_t col) const override {
    return Valid(row, col) ? rows_[row].cells[col].text : std::string();
  }
  void SetTextMatrix(int32_t row, int32_t col, const std::string& text) override {
    if (Valid(row, col)) rows_[row].cells[col].text = text;
    // Counts the call even when the cell is out of range and nothing is stored.
    ++text_writes;
  }
  int32_t CellBackColor(int32_t row, int32_t col) const override {
    return Valid(row, col) ? rows_[row].cells[col].color : kDefaultCellColor;
  }
  void SetCellBackColor(int32_t row, int32_t col, int32_t color) override {
    if (Valid(row, col)) rows_[row].cells[col].color = color;
  }
  void AddItem(const std::string& text) override {
    GridRow r = NewRow();
    const std::vector<std::string> parts = SplitTabs(text);
    // Parts beyond the last column are dropped, and columns without a part stay empty.
    for (size_t c = 0; c < parts.size() && c < r.cells.size(); ++c) r.cells[c].text = parts[c];
    rows_.push_back(std::move(r));
  }
  void RemoveItem(int32_t row) override {
    if (Valid(row)) rows_.erase(rows_.begin() + row);
  }
  void Sort(int32_t col, bool descending) override {
    // Whole rows move, so row data and cell colours stay with their texts. Descending order swaps
    // the arguments instead of reversing the result, so rows with equal texts keep their relative
    // order in both directions. The column must exist, since cells are indexed directly here.
    std::stable_sort(rows_.begin() + 1, rows_.end(), [&](const GridRow& a, const GridRow& b) {
      const std::string& ta = a.cells[col].text;
      const std::string& tb = b.cells[col].text;
      return descending ? GridTextLess(tb, ta) : GridTextLess(ta, tb);
    });
  }

  bool redraw() const { return redraw_; }
  int format_sets = 0;
  int text_writes = 0;

 private:
  GridRow NewRow() const {
    GridRow r;
    r.cells.resize(cols_);
    return r;
  }
  bool Valid(int32_t row) const { return row >= 0 && row < Rows(); }
  // The row is tested first; every row holds cols_ cells, so one column bound serves them all.
  bool Valid(int32_t row, int32_t col) const { return Valid(row) && col >= 0 && col < cols_; }

  std::vector<GridRow> rows_;
  std::vector<int32_t> widths_ = std::vector<int32_t>(1, 0);
  int32_t cols_ = 1;
  int32_t fixed_rows_ = 0;
  int32_t fixed_cols_ = 0;
  int32_t row_ = 0;
  int32_t col_ = 0;
  int32_t row_sel_ = 0;
  int32_t col_sel_ = 0;
  bool redraw_ = true;
  std::string format_;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_TREE_SETTINGS_MEMORY_PARAM_GRID_H_
