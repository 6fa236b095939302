#ifndef MV_APP_VIEWS_TREE_SETTINGS_QT_PARAM_TABLE_GRID_H_
#define MV_APP_VIEWS_TREE_SETTINGS_QT_PARAM_TABLE_GRID_H_

#include <string>

#include "app/views/tree_settings/param_grid.h"

class QTableWidget;

namespace mv {

// The parameter grid over a QTableWidget: grid row 0 is the table's
// horizontal header, grid row r (r >= 1) its row r - 1; column 0 holds the
// names. Twips are pixels × 15; a width of 0 hides the column. The table is
// not owned and outlives the grid.
class ParamTableGrid final : public ParamGrid {
 public:
  explicit ParamTableGrid(QTableWidget* table) : table_(table) {}

  int32_t Rows() const override;
  int32_t Cols() const override;
  void SetCols(int32_t cols) override;
  int32_t FixedRows() const override { return fixed_rows_; }
  void SetFixedRows(int32_t rows) override { fixed_rows_ = rows; }
  void SetFixedCols(int32_t cols) override;
  int32_t Row() const override;
  int32_t Col() const override;
  void SetRow(int32_t row) override;
  void SetCol(int32_t col) override;
  int32_t RowSel() const override;
  int32_t ColSel() const override;
  void SetColSel(int32_t col) override;
  void SetRedraw(bool on) override;
  std::string FormatString() const override { return format_; }
  void SetFormatString(const std::string& format) override;
  int32_t ColWidth(int32_t col) const override;
  void SetColWidth(int32_t col, int32_t twips) override;
  int32_t RowHeight(int32_t row) const override;
  int32_t RowData(int32_t row) const override;
  void SetRowData(int32_t row, int32_t data) override;
  std::string TextMatrix(int32_t row, int32_t col) const override;
  void SetTextMatrix(int32_t row, int32_t col, const std::string& text) override;
  int32_t CellBackColor(int32_t row, int32_t col) const override;
  void SetCellBackColor(int32_t row, int32_t col, int32_t color) override;
  void AddItem(const std::string& text) override;
  void RemoveItem(int32_t row) override;
  void Sort(int32_t col, bool descending) override;

 private:
  bool ValidCell(int32_t row, int32_t col) const;

  QTableWidget* table_;
  std::string format_;
  int32_t fixed_rows_ = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_QT_PARAM_TABLE_GRID_H_
