/*
 * Draws the toolbar's icons from simple shapes instead of loading image files. ToolbarIcon
 * prepares a transparent pixmap for each size and scales the painter, so that Draw can use one set
 * of 16-unit coordinates for both. Draw picks the shapes by key and paints from back to front,
 * with later shapes covering earlier ones.
 */
#include "app/main_window/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mv {
namespace {

// A page with a folded corner in a 16-unit square, at (x, y).
void Page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
  // The outline cuts the top right corner by 3 units, so width and height must be larger than
  // that. For "New" the cut runs from (9.5, 1.5) to (12.5, 4.5).
  QPainterPath page;
  page.moveTo(x, y);
  page.lineTo(x + w - 3, y);
  page.lineTo(x + w, y + 3);
  page.lineTo(x + w, y + h);
  page.lineTo(x, y + h);
  page.closeSubpath();
  // The white brush stays set after the call, so a caller must choose its own brush for what it
  // draws next. The pen is the caller's.
  p.setBrush(Qt::white);
  p.drawPath(page);
  // These two lines close the cut corner into the small triangle of the fold.
  p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
  p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
}

// Draws the icon of `key` in a 16x16 coordinate space.
void Draw(QPainter& p, const QString& key) {
  // Most coordinates end in .5 because the outline is one unit wide and centred on them: at size
  // 16 a line at 1.5 covers exactly the pixel from 1 to 2 and stays sharp despite antialiasing.
  const QPen outline(QColor(40, 40, 40), 1.0);
  p.setPen(outline);
  if (key == "New") {
    Page(p, 3.5, 1.5, 9, 13);
  } else if (key == "Open") {
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    p.drawRect(QRectF(1.5, 3, 5, 1.5));
    p.setBrush(QColor(250, 215, 110));
    // The slanted front comes last, since it must cover the lower part of the folder's back.
    p.drawPolygon(QPolygonF({{3.5, 7.5}, {15, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
  } else if (key == "Save") {
    p.setBrush(QColor(50, 80, 160));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 9.5, 8, 5));
  } else if (key == "Print") {
    Page(p, 4.5, 1.5, 7, 6);
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(1.5, 7.5, 13, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 11.5, 7, 3));
  } else if (key == "Cut") {
    // Without a fill the two handles below stay open rings.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 1.5), QPointF(10, 10));
    p.drawLine(QPointF(11, 1.5), QPointF(6, 10));
    // The blades are already drawn with the dark outline, so the thicker red pen affects only the
    // handles.
    p.setPen(QPen(QColor(180, 30, 30), 1.5));
    p.drawEllipse(QRectF(2, 10, 4, 4));
    p.drawEllipse(QRectF(10, 10, 4, 4));
  } else if (key == "Copy") {
    Page(p, 1.5, 1.5, 8, 10);
    Page(p, 6.5, 4.5, 8, 10);
  } else if (key == "Paste") {
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(QRectF(1.5, 2.5, 10, 12));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 1.5, 5, 2.5));
    Page(p, 6.5, 6.5, 8, 8);
  } else if (key == "Loadstep") {
    p.setBrush(QColor(60, 140, 200));
    // Three steps rising to the right, with their tops at 11, 7.5 and 4; y grows downwards.
    p.drawPolygon(QPolygonF(
        {{1.5, 14.5}, {1.5, 11}, {5.5, 11}, {5.5, 7.5}, {9.5, 7.5}, {9.5, 4}, {14.5, 4},
         {14.5, 14.5}}));
  } else if (key == "Play") {
    p.setBrush(QColor(30, 160, 50));
    p.drawPolygon(QPolygonF({{4, 2}, {14, 8}, {4, 14}}));
  } else if (key == "Stop") {
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
  }
}

}  // namespace

// A key that Draw does not know still yields an icon with two fully transparent pixmaps, so
// isNull() on it is false.
QIcon ToolbarIcon(const QString& key) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The factor is 1 or 2 and applies to pen widths too: at size 32 the coordinate 3.5 lands on 7
    // and the outline is 2 pixels wide.
    painter.scale(size / 16.0, size / 16.0);
    Draw(painter, key);
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace mv
