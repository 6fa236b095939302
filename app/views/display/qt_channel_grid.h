#ifndef MV_APP_VIEWS_DISPLAY_QT_CHANNEL_GRID_H_
#define MV_APP_VIEWS_DISPLAY_QT_CHANNEL_GRID_H_

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>

#include "app/views/display/memory_channel_grid.h"

namespace mv {

// The channel grid as a Qt item model: the grid held in memory, shown by an
// item view. Cells written while repainting is on are shown at once; what
// is written while it is off reaches the view in one reset when it is
// switched on, which keeps a batch of live values to one repaint.
class QtChannelGrid final : public QAbstractTableModel, public MemoryChannelGrid {
 public:
  // `layout_changed` is called after a reset (rows, their visibility or the
  // columns may have changed); `width_changed` when a column's width did.
  QtChannelGrid(std::string decimal_separator, std::function<void()> layout_changed,
                std::function<void(int32_t column)> width_changed);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void OnChange(const GridChange& change);

  std::function<void()> layout_changed_;
  std::function<void(int32_t)> width_changed_;
  QIcon log_off_;
  QIcon log_on_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_QT_CHANNEL_GRID_H_
