#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_WIDGET_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_WIDGET_H_

#include <QWidget>

#include <memory>

#include "app/views/display/qt_channel_grid.h"

class QLineEdit;
class QTableView;
class QTimer;

namespace mv {

class ChannelTableView;

// The window contents of the channel table: the grid shown by a table view
// and the in-place edit box. It keeps the grid's selection and current cell
// (cells are selected one by one, as the table reads them), and passes the
// grid's mouse, key, header and edit events to the table's logic.
class ChannelTableWidget : public QWidget {
  Q_OBJECT

 public:
  // `decimal_separator`: how the grid's numeric sorts read the cells.
  explicit ChannelTableWidget(const std::string& decimal_separator, QWidget* parent = nullptr);
  ~ChannelTableWidget() override;

  QtChannelGrid& grid() { return *grid_; }
  QTableView* table() const { return table_; }
  QLineEdit* edit_box() const { return edit_; }
  // The logic the events go to (not owned; null: none).
  void SetLogic(ChannelTableView* logic) { logic_ = logic; }
  // The printed width in pixels of `text` in the grid's font.
  int32_t TextWidth(const std::string& text) const;

  // Starts an edit of the current cell as a key with `char_code` would.
  void RequestEdit(int32_t char_code);
  // True while a click on the current cell waits out the double-click time
  // before it asks for an edit (a double click asks for none).
  bool EditPending() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyLayout();
  void ApplyWidth(int32_t column);
  void UpdateRowsInView();
  void CellAt(const QPoint& point, int32_t* row, int32_t* column) const;
  void Press(QMouseEvent* event);
  bool Key(QKeyEvent* event);
  void MoveCurrent(int32_t row, int32_t column, bool extend);
  void EndEdit(bool commit);

  std::unique_ptr<QtChannelGrid> grid_;
  QTableView* table_;
  QLineEdit* edit_;
  // Asks for the edit of a click on the current cell once no double click
  // followed it.
  QTimer* click_edit_;
  ChannelTableView* logic_ = nullptr;
  bool applying_width_ = false;
  int32_t edit_row_ = 0;
  int32_t edit_column_ = 0;
  bool editing_ = false;
  int32_t anchor_row_ = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_WIDGET_H_
