#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_GRID_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_GRID_H_

#include <cstdint>
#include <functional>
#include <string>

namespace mv {

// Text colours of the table's cells (COLORREF, &H00BBGGRR).
inline constexpr uint32_t kCellBlack = 0x000000;
inline constexpr uint32_t kCellGrey = 0x808080;
inline constexpr uint32_t kCellBlue = 0xFF0000;
inline constexpr uint32_t kCellRed = 0x0000FF;

// Text alignment of a cell (DrawText flags): single-line left or right.
inline constexpr uint32_t kAlignLeft = 0x820;
inline constexpr uint32_t kAlignRight = 0x822;

// How a sort compares the cells of its column.
enum class GridSortType {
  kNumericText,     // the cell texts read as numbers
  kTextNoCase,      // the cell texts, letter case ignored
  kNumericItemData  // the cells' item data
};

// The grid of the channel table: rows and columns addressed by number (rows
// from 1, columns from 1), with exactly the operations the table uses. Every
// row and column argument is checked: one outside the grid reads as empty
// (text "", item data 0, not selected, hidden) and a write to it is ignored.
// Writes made while repainting is off are shown when it is switched on.
// User-interface thread only.
class ChannelGrid {
 public:
  virtual ~ChannelGrid() = default;

  virtual int32_t ColumnCount() const = 0;
  virtual int32_t RowCount() const = 0;

  // Appends a column; its key is the decimal text of its number.
  virtual void AddColumn(const std::string& key, const std::string& header, int32_t width) = 0;
  virtual std::string ColumnHeader(int32_t column) const = 0;
  virtual void SetColumnHeader(int32_t column, const std::string& header) = 0;
  // Pixels; 0 hides the column.
  virtual int32_t ColumnWidth(int32_t column) const = 0;
  // Every width change, also this one, is reported to the width observer.
  virtual void SetColumnWidth(int32_t column, int32_t width) = 0;
  // Called with (column, new width) after every change of a column's width.
  virtual void SetWidthObserver(std::function<void(int32_t, int32_t)> observer) = 0;

  // Appends an empty, shown row.
  virtual void AddRow() = 0;
  virtual void RemoveRow(int32_t row) = 0;
  virtual bool RowVisible(int32_t row) const = 0;
  virtual void SetRowVisible(int32_t row, bool visible) = 0;

  virtual std::string CellText(int32_t row, int32_t column) const = 0;
  virtual void SetCellText(int32_t row, int32_t column, const std::string& text) = 0;
  virtual uint32_t CellTextColor(int32_t row, int32_t column) const = 0;
  virtual void SetCellTextColor(int32_t row, int32_t column, uint32_t color) = 0;
  virtual int32_t CellItemData(int32_t row, int32_t column) const = 0;
  virtual void SetCellItemData(int32_t row, int32_t column, int32_t data) = 0;
  // Index into the attached image list (0 "LOG_OFF", 1 "LOG_ON"); -1 none.
  virtual int32_t CellIcon(int32_t row, int32_t column) const = 0;
  virtual void SetCellIcon(int32_t row, int32_t column, int32_t icon) = 0;
  virtual void SetCellAlignment(int32_t row, int32_t column, uint32_t flags) = 0;
  virtual bool CellSelected(int32_t row, int32_t column) const = 0;
  virtual void SetCellSelected(int32_t row, int32_t column, bool selected) = 0;
  virtual void ClearSelection() = 0;

  // The grid's current cell (keyboard focus); 0 when there is none.
  virtual int32_t CurrentRow() const = 0;
  virtual int32_t CurrentColumn() const = 0;
  // First and last row scrolled into view (0, 0 for an empty grid).
  virtual void VisibleRowRange(int32_t* first, int32_t* last) const = 0;

  virtual bool Redraw() const = 0;
  virtual void SetRedraw(bool on) = 0;

  // Sorts the rows by one column (stable: equal rows keep their order).
  virtual void Sort(int32_t column, bool ascending, GridSortType type) = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_GRID_H_
