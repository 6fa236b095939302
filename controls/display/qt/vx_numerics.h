#ifndef MV_CONTROLS_DISPLAY_QT_VX_NUMERICS_H_
#define MV_CONTROLS_DISPLAY_QT_VX_NUMERICS_H_

#include <QTimer>
#include <QWidget>

#include "controls/display/numerics_model.h"

namespace mv {

// The numerics control VXNumerics: the latest value of each channel as
// large numbers, in rows (name, value, units) or in columns. Its logic is
// NumericsModel; the window adds the dialogs, printing and the clipboard. A
// double click on a value asks the host to configure that channel. A server
// that could not be reached is tried again every few seconds.
class VXNumerics : public QWidget, public NumericsModel {
  Q_OBJECT

 public:
  explicit VXNumerics(DisplayServerFactory connect_server = {}, QWidget* parent = nullptr,
                      const Clock& clock = SystemClock::Instance());

  void SelectChannels() override;
  void ShowSettings() override;
  void PrintDisplay() override;
  void CopyToClipboard() override;
  void RefreshDisplay() override { update(); }

  QImage Render(const QSize& size);
  // The channel whose cell holds `point`; -1 for none.
  int ChannelAt(const QPoint& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The cell of channel `index` in a window of `size`.
  QRect CellOf(size_t index, const QSize& size) const;
  void Paint(QPainter& painter, const QRect& rect);

  QTimer reconnect_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_VX_NUMERICS_H_
