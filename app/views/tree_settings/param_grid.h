#ifndef MV_APP_VIEWS_TREE_SETTINGS_PARAM_GRID_H_
#define MV_APP_VIEWS_TREE_SETTINGS_PARAM_GRID_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Background of a cell whose parameter the row's channel lacks, and of every
// free-text cell.
inline constexpr int32_t kGreyCellColor = 0xC0C0C0;
// Background of every other cell.
inline constexpr int32_t kDefaultCellColor = 0xFFFFFF;

// The grid of the settings view: rows of cells with texts and backgrounds,
// row 0 the header, column 0 the channel names, each row carrying a data
// value (the channel's identifier). Only the members the view uses. The
// current cell is (Row, Col); the selected block reaches from it to (RowSel,
// ColSel). Sizes are in twips. The Qt table implements it; tests use an
// in-memory one. User-interface thread only.
class ParamGrid {
 public:
  virtual ~ParamGrid() = default;

  // Number of rows including the header row (at least 1).
  virtual int32_t Rows() const = 0;
  // Number of columns including the name column.
  virtual int32_t Cols() const = 0;
  virtual void SetCols(int32_t cols) = 0;
  virtual int32_t FixedRows() const = 0;
  virtual void SetFixedRows(int32_t rows) = 0;
  virtual void SetFixedCols(int32_t cols) = 0;

  virtual int32_t Row() const = 0;
  virtual int32_t Col() const = 0;
  // Makes a cell current; the selection collapses onto it.
  virtual void SetRow(int32_t row) = 0;
  virtual void SetCol(int32_t col) = 0;
  virtual int32_t RowSel() const = 0;
  virtual int32_t ColSel() const = 0;
  virtual void SetColSel(int32_t col) = 0;

  // Drawing off while the view fills the grid.
  virtual void SetRedraw(bool on) = 0;
  // "<" + header text, each column's joined by "|" (FormatHeaderTexts).
  // Setting it gives every column its header text, aligns it left and sizes
  // it to the header text.
  virtual std::string FormatString() const = 0;
  virtual void SetFormatString(const std::string& format) = 0;

  virtual int32_t ColWidth(int32_t col) const = 0;
  virtual void SetColWidth(int32_t col, int32_t twips) = 0;
  virtual int32_t RowHeight(int32_t row) const = 0;

  virtual int32_t RowData(int32_t row) const = 0;
  virtual void SetRowData(int32_t row, int32_t data) = 0;
  virtual std::string TextMatrix(int32_t row, int32_t col) const = 0;
  virtual void SetTextMatrix(int32_t row, int32_t col, const std::string& text) = 0;
  virtual int32_t CellBackColor(int32_t row, int32_t col) const = 0;
  virtual void SetCellBackColor(int32_t row, int32_t col, int32_t color) = 0;

  // Appends a row whose cells are the parts of `text` between tabs.
  virtual void AddItem(const std::string& text) = 0;
  virtual void RemoveItem(int32_t row) = 0;

  // Sorts the data rows by `col` (GridTextLess), each row keeping its
  // cells, backgrounds and data value; rows that compare equal keep their
  // order.
  virtual void Sort(int32_t col, bool descending) = 0;
};

// The header texts of a format string: the parts between "|", each without
// its leading alignment character ("<", "^" or ">").
std::vector<std::string> FormatHeaderTexts(std::string_view format);

// The order of the header sort: two texts that both read as numbers ("."
// decimal point, optional sign and exponent) compare as numbers, a number
// comes before a text, and texts compare without regard to case.
bool GridTextLess(std::string_view a, std::string_view b);

// The tab-separated parts of an AddItem text.
std::vector<std::string> SplitTabs(std::string_view text);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_PARAM_GRID_H_
