#ifndef MV_CONTROLS_DISPLAY_QT_GRAPH_PAINTER_H_
#define MV_CONTROLS_DISPLAY_QT_GRAPH_PAINTER_H_

#include <QFont>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "controls/display/graphics_model.h"
#include "controls/display/trace_columns.h"

class QPainter;

namespace mv {

// The rectangle of a tick's label `width` wide: centred under `x`, moved
// sideways as far as needed to lie within `area` (never left of it).
QRect TickLabelRect(int x, int width, int top, int height, const QRect& area);

// Draws a graph: title, legend, axes with their labels, grid and one trace
// per channel. The traces are set pixel by pixel into an image from at
// most two values a column (see BuildTraceColumns), so a frame costs about
// the same for 10 or 10000 values a channel. Keeps its buffers between
// frames; one painter per graph window.
class GraphPainter {
 public:
  // Draws `model` into `rect`; remembers the Y ranges drawn in the model.
  void Paint(QPainter& painter, const QRect& rect, GraphicsModel& model);

 private:
  void DrawTraces(const QRect& plot, GraphicsModel& model,
                  const std::vector<std::pair<double, double>>& ranges);

  static QImage DrawLegend(const std::vector<GraphChannel>& channels, int width, int height,
                           const QFont& font);

  QImage traces_;
  QImage legend_;
  std::string legend_key_;
  std::vector<std::vector<TraceColumn>> columns_;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_GRAPH_PAINTER_H_
