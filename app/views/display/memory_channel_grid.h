#ifndef MV_APP_VIEWS_DISPLAY_MEMORY_CHANNEL_GRID_H_
#define MV_APP_VIEWS_DISPLAY_MEMORY_CHANNEL_GRID_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/views/display/channel_grid.h"

namespace mv {

// What changed in a MemoryChannelGrid, as its change observer hears it.
struct GridChange {
  enum Kind {
    kCell,         // one cell's text, colour, item data, icon or alignment
    kColumnWidth,  // one column's width (reported whether repainting is on or not)
    kAll           // anything else, or everything written while repainting was off
  };
  Kind kind = kAll;
  int32_t row = 0;
  int32_t column = 0;
};

// The channel grid held in memory: the table's grid in tests, and the store
// the window's item model shows. The current cell and the rows in view are
// set by whoever shows the grid. Change observers hear of cell changes only
// while repainting is on; what was written while it was off arrives as one
// kAll when it is switched on again.
class MemoryChannelGrid : public ChannelGrid {
 public:
  // `decimal_separator`: how the texts of numeric sorts write decimals.
  explicit MemoryChannelGrid(std::string decimal_separator = ".")
      : decimal_separator_(std::move(decimal_separator)) {}

  int32_t ColumnCount() const override { return static_cast<int32_t>(columns_.size()); }
  int32_t RowCount() const override { return static_cast<int32_t>(rows_.size()); }
  void AddColumn(const std::string& key, const std::string& header, int32_t width) override;
  std::string ColumnHeader(int32_t column) const override;
  void SetColumnHeader(int32_t column, const std::string& header) override;
  int32_t ColumnWidth(int32_t column) const override;
  void SetColumnWidth(int32_t column, int32_t width) override;
  void SetWidthObserver(std::function<void(int32_t, int32_t)> observer) override {
    width_observer_ = std::move(observer);
  }
  void AddRow() override;
  void RemoveRow(int32_t row) override;
  bool RowVisible(int32_t row) const override;
  void SetRowVisible(int32_t row, bool visible) override;
  std::string CellText(int32_t row, int32_t column) const override;
  void SetCellText(int32_t row, int32_t column, const std::string& text) override;
  uint32_t CellTextColor(int32_t row, int32_t column) const override;
  void SetCellTextColor(int32_t row, int32_t column, uint32_t color) override;
  int32_t CellItemData(int32_t row, int32_t column) const override;
  void SetCellItemData(int32_t row, int32_t column, int32_t data) override;
  int32_t CellIcon(int32_t row, int32_t column) const override;
  void SetCellIcon(int32_t row, int32_t column, int32_t icon) override;
  void SetCellAlignment(int32_t row, int32_t column, uint32_t flags) override;
  uint32_t CellAlignment(int32_t row, int32_t column) const;
  bool CellSelected(int32_t row, int32_t column) const override;
  void SetCellSelected(int32_t row, int32_t column, bool selected) override;
  void ClearSelection() override;
  int32_t CurrentRow() const override { return current_row_; }
  int32_t CurrentColumn() const override { return current_column_; }
  void VisibleRowRange(int32_t* first, int32_t* last) const override;
  bool Redraw() const override { return redraw_; }
  void SetRedraw(bool on) override;
  void Sort(int32_t column, bool ascending, GridSortType type) override;

  // --- For whoever shows the grid (and tests) ---
  // Sets the current cell (0, 0: none).
  void SetCurrentCell(int32_t row, int32_t column);
  // The rows scrolled into view; unset, every row counts as in view.
  void SetRowsInView(int32_t first, int32_t last);
  void SetChangeObserver(std::function<void(const GridChange&)> observer) {
    change_observer_ = std::move(observer);
  }
  // How many times repainting was switched from off to on.
  int32_t repaints() const { return repaints_; }

 private:
  struct Cell {
    std::string text;
    uint32_t color = kCellBlack;
    int32_t data = 0;
    int32_t icon = -1;
    uint32_t alignment = kAlignLeft;
    bool selected = false;
  };
  struct Row {
    bool visible = true;
    std::vector<Cell> cells;
  };
  struct Column {
    std::string key;
    std::string header;
    int32_t width = 0;
  };

  bool ValidCell(int32_t row, int32_t column) const;
  Cell* At(int32_t row, int32_t column);
  const Cell* At(int32_t row, int32_t column) const;
  void CellChanged(int32_t row, int32_t column);
  // Sets one field of a cell and reports the change; nothing for a cell
  // outside the grid or a value it already holds.
  template <typename T>
  void SetCellField(int32_t row, int32_t column, T Cell::*field, const T& value) {
    Cell* cell = At(row, column);
    if (cell == nullptr || cell->*field == value) return;
    cell->*field = value;
    CellChanged(row, column);
  }
  void Changed();
  double NumberOf(const std::string& text) const;

  std::string decimal_separator_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int32_t current_row_ = 0;
  int32_t current_column_ = 0;
  int32_t first_in_view_ = 0;
  int32_t last_in_view_ = 0;
  bool redraw_ = true;
  bool pending_ = false;
  int32_t repaints_ = 0;
  std::function<void(int32_t, int32_t)> width_observer_;
  std::function<void(const GridChange&)> change_observer_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_MEMORY_CHANNEL_GRID_H_
