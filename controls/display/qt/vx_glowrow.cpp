/*
 * Lays out and draws a row of bars from a GlowrowModel and turns mouse, menu and drop input into
 * calls on that model. CellOf is the one source of geometry: Paint, ValueRect and LedAt start from
 * it, so what is drawn and what is hit agree. The model reports a change through a callback that
 * schedules a repaint, so the input handlers do not repaint themselves. LED indexes are 1-based,
 * with 0 for no LED.
 */
#include "controls/display/qt/vx_glowrow.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "common/drag_data.h"

namespace mv {
namespace {

constexpr int kGroupGap = 10;
constexpr int kMargin = 4;

// LED 1 is left out because nothing comes before it to be set apart from. With group starts at 1,
// 3 and 5, index 4 gives 1 and index 5 gives 2.
int GroupsBefore(const GlowrowModel& model, int index) {
  int groups = 0;
  for (int k = 2; k <= index; ++k) groups += model.Led(k).group_start ? 1 : 0;
  return groups;
}

QString ScaleText(float value) { return QString::number(static_cast<double>(value), 'g', 4); }

// Draws `text` whole in `rect` when a smaller font lets it fit.
void DrawFitted(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  // The painter's font is put back at the end, as Paint goes on drawing names with it. Text too
  // wide even at the smallest size is cut with an ellipsis.
  const QFont font = painter.font();
  painter.setFont(VXGlowrow::FontToFit(font, text, rect.width()));
  painter.drawText(rect, flags, painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
  painter.setFont(font);
}

}  // namespace

VXGlowrow::VXGlowrow(QWidget* parent) : QWidget(parent) {
  setObjectName("VXGlowrow1");
  setMinimumSize(60, 40);
  setAutoFillBackground(true);
  setAcceptDrops(true);
  model_.SetChanged([this] { update(); });
}

QRect VXGlowrow::CellOf(int index, const QSize& size) const {
  const int count = model_.LedCount();
  if (count < 1 || index < 1 || index > count) return {};
  const int groups = GroupsBefore(model_, count);
  if (model_.Vertical()) {
    // The gaps are taken off before the width is shared out. With 300 pixels, 5 LEDs and one group
    // start at LED 3, a cell is (300 - 8 - 10) / 5 = 56 wide and LED 3 begins at 4 + 112 + 10 =
    // 126. The floor of 8 pixels keeps cells visible in a crowded row, which may then run past the
    // window's edge.
    const int width = std::max(8, (size.width() - 2 * kMargin - groups * kGroupGap) / count);
    const int left = kMargin + (index - 1) * width + GroupsBefore(model_, index) * kGroupGap;
    return {left, kMargin, width, size.height() - 2 * kMargin};
  }
  const int height = std::max(8, (size.height() - 2 * kMargin - groups * kGroupGap) / count);
  const int top = kMargin + (index - 1) * height + GroupsBefore(model_, index) * kGroupGap;
  return {kMargin, top, size.width() - 2 * kMargin, height};
}

QFont VXGlowrow::FontToFit(const QFont& font, const QString& text, int width) {
  QFont fitted = font;
  // A font set in pixels reports a point size of -1, so the search then starts at 9 points.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
  // A start of 7.2 tries 7.2, 6.7 and 6.2 and ends there; a font already below 6 points comes back
  // unchanged. The last size tried is returned even when the text is still too wide.
  for (double size = points; size >= 6.0; size -= 0.5) {
    fitted.setPointSizeF(size);
    if (QFontMetrics(fitted).horizontalAdvance(text) <= width) return fitted;
  }
  return fitted;
}

QString VXGlowrow::ValueLabel(int index) const {
  if (index < 1 || index > model_.LedCount()) return {};
  const GlowrowLed& led = model_.Led(index);
  QString value = QString::fromStdString(GlowrowModel::ValueText(led));
  if (!value.isEmpty() && !led.units.empty()) value += " " + QString::fromStdString(led.units);
  return value;
}

int VXGlowrow::ValueColumnWidth(int cell_width) const {
  if (!model_.ShowValues()) return 0;
  const QFontMetrics metrics(font());
  // This text sets a least width, so short or absent values do not make the column collapse.
  int widest = metrics.horizontalAdvance("-0.000");
  for (int k = 1; k <= model_.LedCount(); ++k) {
    widest = std::max(widest, metrics.horizontalAdvance(ValueLabel(k)));
  }
  // A widest text of 52 in a 300-pixel cell gives a column of 60; ValueRect hands 56 of it to the
  // text and leaves the rest as a gap after the bar.
  return std::min(widest + 8, cell_width / 2);
}

QRect VXGlowrow::ValueRect(int index, const QSize& size) const {
  if (!model_.ShowValues()) return {};
  const QRect cell = CellOf(index, size).adjusted(1, 1, -1, -1);
  if (cell.isEmpty()) return {};
  if (model_.Vertical()) {
    const int text = QFontMetrics(font()).height() + 2;
    return QRect(cell.left(), cell.bottom() - text, cell.width(), text);
  }
  const int value_width = ValueColumnWidth(cell.width());
  return QRect(cell.right() - value_width + 4, cell.top(), value_width - 4, cell.height());
}

int VXGlowrow::LedAt(const QPoint& point) const {
  for (int k = 1; k <= model_.LedCount(); ++k) {
    // The widget's own size is used, so the answer fits the window, not a picture rendered at
    // another size. Margins and group gaps belong to no LED.
    if (CellOf(k, size()).contains(point)) return k;
  }
  return 0;
}

// `rect` has to start at 0,0, as both callers pass it, because cells are worked out from its size
// alone. The painter must carry the widget's font: the value column is measured with font() but
// drawn with the painter's.
void VXGlowrow::Paint(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, QColor(24, 24, 28));
  const QFontMetrics metrics = painter.fontMetrics();
  for (int k = 1; k <= model_.LedCount(); ++k) {
    const GlowrowLed& led = model_.Led(k);
    const QRect cell = CellOf(k, rect.size()).adjusted(1, 1, -1, -1);
    if (led.group_start && k > 1) {
      painter.setPen(QColor(120, 120, 130));
      if (model_.Vertical()) {
        painter.drawLine(cell.left() - kGroupGap / 2, cell.top(), cell.left() - kGroupGap / 2,
                         cell.bottom());
      } else {
        painter.drawLine(cell.left(), cell.top() - kGroupGap / 2, cell.right(),
                         cell.top() - kGroupGap / 2);
      }
    }
    const QString value = ValueLabel(k);
    const QString label = QString::fromStdString(led.name);
    const double fill = GlowrowModel::Fill(led);
    // The limits themselves count as in range: on a scale of 0 to 10, a value of 10 stays green
    // and 10.5 turns red.
    const bool over = led.has_value && (led.value > led.maximum || led.value < led.minimum);
    const QColor glow = over ? QColor(230, 60, 50) : QColor(60, 220, 90);
    painter.setPen(QColor(230, 230, 230));
    QRect bar;
    if (model_.Vertical()) {
      const int text = metrics.height() + 2;
      // The name above, the scale below and, if shown, the value under that take one text line
      // each. A cell 200 high with lines of 16 leaves a bar of 152, or 168 without values.
      bar = QRect(cell.left() + 2, cell.top() + text, cell.width() - 4,
                  cell.height() - 2 * text - (model_.ShowValues() ? text : 0));
      painter.drawText(QRect(cell.left(), cell.top(), cell.width(), text), Qt::AlignCenter,
                       metrics.elidedText(label, Qt::ElideRight, cell.width()));
      DrawFitted(painter, QRect(cell.left(), bar.bottom() + 1, cell.width(), text),
                 Qt::AlignCenter, ScaleText(led.minimum) + ".." + ScaleText(led.maximum));
      if (model_.ShowValues()) {
        DrawFitted(painter, ValueRect(k, rect.size()), Qt::AlignCenter, value);
      }
      const int lit = static_cast<int>(bar.height() * fill);
      painter.fillRect(bar, QColor(40, 50, 45));
      // QRect::bottom() is the last row inside the bar, hence the + 1: 25 lit rows ending at row
      // 99 start at row 75.
      painter.fillRect(QRect(bar.left(), bar.bottom() - lit + 1, bar.width(), lit), glow);
    } else {
      // The bar gets what the name and value columns leave: a cell of 298 with a value column of
      // 60 has 99 for the name and 139 for the bar.
      const int name_width = std::min(cell.width() / 3, 140);
      const int value_width = ValueColumnWidth(cell.width());
      painter.drawText(QRect(cell.left(), cell.top(), name_width - 4, cell.height()),
                       Qt::AlignVCenter | Qt::AlignLeft,
                       metrics.elidedText(label, Qt::ElideRight, name_width - 4));
      bar = QRect(cell.left() + name_width, cell.top() + 2,
                  cell.width() - name_width - value_width, cell.height() - 4);
      if (model_.ShowValues()) {
        DrawFitted(painter, ValueRect(k, rect.size()), Qt::AlignVCenter | Qt::AlignRight, value);
      }
      painter.fillRect(bar, QColor(40, 50, 45));
      painter.fillRect(QRect(bar.left(), bar.top(), static_cast<int>(bar.width() * fill),
                             bar.height()),
                       glow);
      // The scale's ends inside the bar, when both fit whole.
      const QString low = ScaleText(led.minimum);
      const QString high = ScaleText(led.maximum);
      // The 12 pixels are the inset of 3 at either end plus 6 between the two texts.
      if (metrics.horizontalAdvance(low) + metrics.horizontalAdvance(high) + 12 <= bar.width()) {
        painter.setPen(QColor(160, 160, 160));
        painter.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, low);
        painter.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, high);
      }
    }
    // The outline comes last so that the fill does not cover it.
    painter.setPen(QColor(90, 90, 100));
    painter.drawRect(bar);
  }
}

QImage VXGlowrow::Render(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(font());
  Paint(painter, QRect(QPoint(0, 0), size));
  return image;
}

void VXGlowrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  Paint(painter, rect());
}

void VXGlowrow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (const int index = LedAt(event->position().toPoint()); index > 0) {
    model_.RequestConfigure(index);
  }
}

void VXGlowrow::contextMenuEvent(QContextMenuEvent* event) {
  const int index = LedAt(event->pos());
  QMenu menu(this);
  QAction* configure = menu.addAction(tr("Configure channel..."));
  QAction* remove = menu.addAction(tr("Remove"));
  configure->setEnabled(index > 0);
  remove->setEnabled(index > 0);
  menu.addSeparator();
  QAction* values = menu.addAction(tr("Show values"));
  values->setCheckable(true);
  values->setChecked(model_.ShowValues());
  QAction* vertical = menu.addAction(tr("Upright bars"));
  vertical->setCheckable(true);
  vertical->setChecked(model_.Vertical());
  QAction* chosen = menu.exec(event->globalPos());
  // A dismissed menu returns null, which matches none of the actions. The first two are disabled
  // off the LEDs, so `index` is above 0 when either is chosen.
  if (chosen == configure) model_.RequestConfigure(index);
  if (chosen == remove) model_.RequestRemove(index);
  if (chosen == values) model_.SetShowValues(!model_.ShowValues());
  if (chosen == vertical) model_.SetVertical(!model_.Vertical());
}

bool VXGlowrow::DropChannels(const QMimeData& data, const QPoint& point) {
  if (!data.hasFormat(kChannelDragFormat)) return false;
  const QByteArray bytes = data.data(kChannelDragFormat);
  const int at = LedAt(point);
  // The LED is remembered by channel id because an insertion shifts the indexes. Dropping 7 and 8
  // on LED 2, channel 5, asks for 7 before index 2; once that is in, channel 5 sits at 3 and 8
  // goes before 3, giving 7, 8, 5.
  const int32_t target = at > 0 ? model_.Led(at).channel_id : 0;
  for (int32_t id : DecodeChannelDrop(std::span<const uint8_t>(
           reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size())))) {
    // Each goes before the same LED, found again as the row changes.
    int index = 0;
    // Off the LEDs `at` is 0 and the search is skipped, so `index` stays 0 and the channel goes to
    // the end.
    for (int k = 1; at > 0 && k <= model_.LedCount(); ++k) {
      if (model_.Led(k).channel_id == target) index = k;
    }
    model_.RequestAdd(id, index);
  }
  // True means the format was there, even if the list held no channels.
  return true;
}

// The position is not checked, since a drop off the LEDs is valid too.
void VXGlowrow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kChannelDragFormat)) event->acceptProposedAction();
}

void VXGlowrow::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(kChannelDragFormat)) event->acceptProposedAction();
}

void VXGlowrow::dropEvent(QDropEvent* event) {
  if (DropChannels(*event->mimeData(), event->position().toPoint())) event->acceptProposedAction();
}

}  // namespace mv
