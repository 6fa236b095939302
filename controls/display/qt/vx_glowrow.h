#ifndef MV_CONTROLS_DISPLAY_QT_VX_GLOWROW_H_
#define MV_CONTROLS_DISPLAY_QT_VX_GLOWROW_H_

#include <QImage>
#include <QWidget>

#include "controls/display/glowrow_model.h"

class QMimeData;

namespace mv {

// The LED-indicator control VXGlowrow: a row of bars, one per LED, each
// filled to its last value on the LED's scale and labelled with name, value
// and units; a group start leaves a gap and a line before the LED. Its
// logic is GlowrowModel; a double click asks the host to configure the
// channel, the pop-up menu removes an LED or changes the options, and
// channels dragged from the other views are asked to be added.
class VXGlowrow : public QWidget {
  Q_OBJECT

 public:
  explicit VXGlowrow(QWidget* parent = nullptr);

  GlowrowModel& model() { return model_; }
  QImage Render(const QSize& size);
  // The LED (1 .. LedCount) under `point`; 0 for none.
  int LedAt(const QPoint& point) const;
  // The value text of LED `index` (1-based) with its units, and where it is
  // drawn in a window of `size` (empty while values are not shown). The
  // value column of horizontal bars is as wide as the widest value needs,
  // up to half a cell.
  QString ValueLabel(int index) const;
  QRect ValueRect(int index, const QSize& size) const;
  // `font`, made smaller as needed (down to 6 points) for `text` to fit
  // `width` pixels: a value is shown whole rather than cut.
  static QFont FontToFit(const QFont& font, const QString& text, int width);
  // What a drop at `point` does: asks to add each channel of channel-list
  // drag data, in its order, before the LED there (at the end below the
  // last); false (nothing asked) for data without that format.
  [[nodiscard]] bool DropChannels(const QMimeData& data, const QPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The cell of LED `index` (1-based) in a window of `size`.
  QRect CellOf(int index, const QSize& size) const;
  // The width of the value column of horizontal bars in cells `cell_width`
  // wide (0 while values are not shown).
  int ValueColumnWidth(int cell_width) const;
  void Paint(QPainter& painter, const QRect& rect);

  GlowrowModel model_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_VX_GLOWROW_H_
