#ifndef MV_CONTROLS_DISPLAY_QT_VX_GRAPHICS_H_
#define MV_CONTROLS_DISPLAY_QT_VX_GRAPHICS_H_

#include <QTimer>
#include <QWidget>

#include "controls/display/graphics_model.h"
#include "controls/display/qt/graph_painter.h"

namespace mv {

// The graphics control VXGraphics: a live trend plot of its channels over
// time, drawn by GraphPainter. Its logic is GraphicsModel; the window adds
// the dialogs, printing, the clipboard and a redraw every 100 ms while
// values come in (trying the server again when it could not be reached).
class VXGraphics : public QWidget, public GraphicsModel {
  Q_OBJECT

 public:
  explicit VXGraphics(DisplayServerFactory connect_server = {}, QWidget* parent = nullptr,
                      const Clock& clock = SystemClock::Instance());

  void SelectChannels() override;
  void ShowSettings() override;
  void PrintDisplay() override;
  void CopyToClipboard() override;
  void RefreshDisplay() override { update(); }

  // The graph as a picture of `size`.
  QImage Render(const QSize& size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GraphPainter painter_;
  QTimer redraw_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_VX_GRAPHICS_H_
