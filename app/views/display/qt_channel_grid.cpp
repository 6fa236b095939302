/*
 * Serves a channel grid held in memory to Qt item views. Changes of the stored grid arrive at one
 * observer, which turns them into model signals or into calls of the two callbacks given at
 * construction. Reads go the other way: a view asks data() or headerData(), and these look the
 * cell up in the stored grid. The grid counts rows and columns from 1 and Qt from 0, so indexes
 * are shifted wherever the two meet.
 */
#include "app/views/display/qt_channel_grid.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace mv {
namespace {

// A 16 x 16 round lamp: the images "LOG_OFF" (grey) and "LOG_ON" (green).
QIcon Lamp(const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(colour);
  painter.drawEllipse(3, 3, 10, 10);
  return QIcon(pixmap);
}

// The red part sits in the lowest byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor FromColorRef(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

QtChannelGrid::QtChannelGrid(std::string decimal_separator, std::function<void()> layout_changed,
                             std::function<void(int32_t)> width_changed)
    : MemoryChannelGrid(std::move(decimal_separator)),
      layout_changed_(std::move(layout_changed)),
      width_changed_(std::move(width_changed)),
      log_off_(Lamp(QColor(190, 190, 190))),
      log_on_(Lamp(QColor(40, 200, 40))) {
  // Installed in the body, when the callbacks and lamps that OnChange and data() use already
  // exist.
  SetChangeObserver([this](const GridChange& change) { OnChange(change); });
}

void QtChannelGrid::OnChange(const GridChange& change) {
  switch (change.kind) {
    case GridChange::kCell: {
      // Cell (1, 1) of the grid is index (0, 0) of the model.
      const QModelIndex at = index(change.row - 1, change.column - 1);
      emit dataChanged(at, at);
      break;
    }
    case GridChange::kColumnWidth:
      if (width_changed_) width_changed_(change.column);
      break;
    case GridChange::kAll:
      beginResetModel();
      endResetModel();
      // Called after the reset has ended, so the receiver works on a view that has already dropped
      // the old rows.
      if (layout_changed_) layout_changed_();
      break;
  }
}

int QtChannelGrid::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : RowCount();
}

int QtChannelGrid::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

QVariant QtChannelGrid::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int32_t row = index.row() + 1;
  const int32_t column = index.column() + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(CellText(row, column));
    case Qt::ForegroundRole:
      return FromColorRef(CellTextColor(row, column));
    case Qt::BackgroundRole:
      if (CellSelected(row, column)) return QPalette().color(QPalette::Highlight).lighter(160);
      // An empty value leaves the background to the view.
      return {};
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignVCenter) |
             static_cast<int>(CellAlignment(row, column) == kAlignRight ? Qt::AlignRight
                                                                        : Qt::AlignLeft);
    case Qt::DecorationRole: {
      const int32_t icon = CellIcon(row, column);
      // Icon 0 is the grey lamp and 1 the green one; other numbers show no lamp.
      if (icon == 0) return log_off_;
      if (icon == 1) return log_on_;
      return {};
    }
    default:
      return {};
  }
}

QVariant QtChannelGrid::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromStdString(ColumnHeader(section + 1));
}

}  // namespace mv
