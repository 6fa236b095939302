/*
 * Draws a graph into a rectangle, working from the outside in: title, legend and label strips are
 * cut off the area, and what remains is the plot. Paint then has the values of each channel
 * reduced to one TraceColumn per pixel column, derives the Y ranges from those columns, and passes
 * the ranges to DrawTraces, which writes pixels straight into the traces_ image. columns_ runs
 * parallel to the model's channel list, so DrawTraces depends on Paint having filled it for the
 * same channels and plot width. The Y ranges go back to the model, where a later zoom starts from
 * them.
 */
#include "controls/display/qt/graph_painter.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "controls/display/axis_ticks.h"
#include "platform/filetime.h"

namespace mv {
namespace {

// Channel colours carry no alpha byte, so it is filled in: 0x00FF0000 becomes 0xFFFF0000, opaque
// red.
QColor ColourOf(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }

// FILETIME counts 100 ns ticks from 1601, so the Unix epoch is subtracted before scaling:
// 10,000,000 ticks past that epoch give 1000 ms. Fractions of a millisecond are lost, and the
// result is in local time.
QDateTime LocalTimeOf(int64_t filetime) {
  const int64_t ms =
      (filetime - static_cast<int64_t>(kUnixEpochFileTime)) / static_cast<int64_t>(kTicksPerMillisecond);
  return QDateTime::fromMSecsSinceEpoch(ms);
}

// Six significant digits, with an exponent where that is shorter: 1234567 reads 1.23457e+06.
QString ValueLabel(double value) { return QString::number(value, 'g', 6); }

// A vertical run of pixels in column x, rows lo..hi, clipped to the image.
inline void Span(uint32_t* bits, int stride, int width, int height, int x, int lo, int hi,
                 uint32_t colour) {
  // Callers may pass columns off the image; the point marks in DrawTraces reach x + 1, which is
  // one too far at the last column.
  if (x < 0 || x >= width) return;
  if (lo > hi) std::swap(lo, hi);
  if (hi < 0 || lo >= height) return;
  // A run that crosses an edge is cut to the image: rows -5..3 become 0..3.
  lo = std::max(lo, 0);
  hi = std::min(hi, height - 1);
  // The stride counts pixels, not bytes, because the pointer steps over whole 32-bit pixels.
  uint32_t* p = bits + static_cast<ptrdiff_t>(lo) * stride + x;
  for (int y = lo; y <= hi; ++y, p += stride) *p = colour;
}

// A line from (x0, y0) to (x1, y1), x0 < x1, as one vertical run a column.
inline void Line(uint32_t* bits, int stride, int width, int height, int x0, int y0, int x1, int y1,
                 uint32_t colour) {
  // Needs x0 < x1; equal columns would divide by zero.
  const double slope = static_cast<double>(y1 - y0) / (x1 - x0);
  int previous = y0;
  for (int x = x0 + 1; x <= x1; ++x) {
    const int y = static_cast<int>(std::lround(y0 + slope * (x - x0)));
    // Each run starts at the row where the column before ended, so steep lines have no gaps: from
    // (10, 0) to (12, 10), column 11 gets rows 0..5 and column 12 rows 5..10. Column x0 itself is
    // not drawn here.
    Span(bits, stride, width, height, x, previous, y, colour);
    previous = y;
  }
}

}  // namespace

QImage GraphPainter::DrawLegend(const std::vector<GraphChannel>& channels, int width, int height,
                                const QFont& font) {
  const QFontMetrics metrics(font);
  const int line = metrics.height();
  std::vector<QString> texts;
  int widest = 0;
  for (const GraphChannel& channel : channels) {
    QString text = QString::fromStdString(channel.name);
    if (!channel.units.empty()) text += " [" + QString::fromStdString(channel.units) + "]";
    texts.push_back(text);
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  width = std::max(width, 1);
  // All entries share the width of the widest one, so they line up in columns; the line height in
  // the sum makes room for the colour square.
  const int entry = std::min(widest + line + 12, width);
  const int per_row = std::max(1, width / entry);
  // Rounds up, so a part-filled row counts: 7 entries at 3 per row give 3 rows.
  const int rows = static_cast<int>((texts.size() + per_row - 1) / per_row);
  // At least one row is kept even in a low area. With a height of 300 and a line of 16, 100 / 16
  // allows 6 rows, and entries beyond them are left out.
  const int shown_rows = std::min(rows, std::max(1, height / 3 / line));
  QImage legend(width, shown_rows * line + 1, QImage::Format_ARGB32_Premultiplied);
  legend.fill(Qt::white);
  QPainter painter(&legend);
  painter.setFont(font);
  for (int i = 0; i < static_cast<int>(texts.size()) && i / per_row < shown_rows; ++i) {
    const int x = (i % per_row) * entry;
    const int y = (i / per_row) * line;
    painter.fillRect(QRect(x, y + line / 4, line / 2, line / 2), ColourOf(channels[i].colour));
    painter.setPen(Qt::black);
    painter.drawText(QRect(x + line, y, entry - line, line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(texts[i], Qt::ElideRight, entry - line - 4));
  }
  return legend;
}

void GraphPainter::DrawTraces(const QRect& plot, GraphicsModel& model,
                              const std::vector<std::pair<double, double>>& ranges) {
  const int width = plot.width();
  const int height = plot.height();
  if (traces_.size() != plot.size()) {
    traces_ = QImage(plot.size(), QImage::Format_ARGB32_Premultiplied);
  }
  // The image is reused between paints of the same size, so the old traces must be wiped.
  // Transparent pixels let the grid show through.
  traces_.fill(Qt::transparent);
  // Fetched after the image may have been replaced; a pointer taken earlier would refer to the old
  // pixels.
  auto* bits = reinterpret_cast<uint32_t*>(traces_.bits());
  const int stride = static_cast<int>(traces_.bytesPerLine() / 4);
  const bool points = model.PointsOnly();
  for (size_t c = 0; c < model.channels().size(); ++c) {
    const GraphChannel& channel = model.channels()[c];
    const auto [low, high] = ranges[static_cast<size_t>(channel.axis)];
    // Uses height - 1 so that both ends fall on real rows: with a height of 101 and a range of
    // 0..10, the value 10 lands on row 0 and the value 0 on row 100.
    const double scale = (height - 1) / (high - low);
    auto row = [&](float v) {
      const double y = (high - v) * scale;
      // With a fixed range a value can lie far outside the plot. Limiting it before the conversion
      // keeps it within what an int can hold, and Span clips the rest.
      return static_cast<int>(std::clamp(y, -1.0e6, 1.0e6));
    };
    const uint32_t colour = 0xFF000000u | channel.colour;
    int last_x = -1;
    int last_y = 0;
    const std::vector<TraceColumn>& columns = columns_[c];
    for (int x = 0; x < width; ++x) {
      const TraceColumn& column = columns[static_cast<size_t>(x)];
      // Skipping leaves last_x and last_y at the last used column, so a later column can bridge
      // the gap.
      if (!column.used) continue;
      const int top = row(column.max);
      const int bottom = row(column.min);
      if (points) {
        Span(bits, stride, width, height, x, top - 1, top + 1, colour);
        Span(bits, stride, width, height, x + 1, top - 1, top + 1, colour);
        if (bottom != top) Span(bits, stride, width, height, x, bottom - 1, bottom + 1, colour);
      } else if (last_x == x - 1) {
        // The join from the column before and this column's own run are
        // one run (its first value lies between its lowest and highest).
        Span(bits, stride, width, height, x, std::min(last_y, top), std::max(last_y, bottom),
             colour);
      } else {
        // Empty columns are crossed by a straight line from the last value before the gap to the
        // first value after it.
        if (last_x >= 0) Line(bits, stride, width, height, last_x, last_y, x, row(column.first), colour);
        Span(bits, stride, width, height, x, top, bottom, colour);
      }
      last_x = x;
      last_y = row(column.last);
    }
  }
}

// Centres the label on x, then pushes it inside the area. With an area of 0..199 and a width of
// 60, x = 190 gives left 140 and x = 10 gives left 0. The left limit is applied last, so a label
// wider than the area starts at its left edge.
QRect TickLabelRect(int x, int width, int top, int height, const QRect& area) {
  const int left = std::max(area.left(), std::min(x - width / 2, area.right() + 1 - width));
  return QRect(left, top, width, height);
}

void GraphPainter::Paint(QPainter& painter, const QRect& rect, GraphicsModel& model) {
  painter.fillRect(rect, Qt::white);
  const QFontMetrics metrics(painter.font());
  const int line = metrics.height();
  QRect area = rect.adjusted(4, 4, -4, -4);

  // Title.
  if (model.ShowTitle()) {
    const QString title =
        QString::fromStdString(model.TitleText().empty() ? model.Name() : model.TitleText());
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignCenter, title);
    painter.setFont(QFont(bold.family(), bold.pointSize()));
    area.setTop(area.top() + line + 2);
  }

  // Legend: entries in rows along the bottom, at most a third of the height.
  // Drawn once into a picture and again only when its entries change.
  const auto& channels = model.channels();
  if (model.ShowLegend() && !channels.empty()) {
    // The size and the font belong to the key as well, because the legend's rows and shortened
    // texts depend on them.
    std::string key = std::to_string(area.width()) + "|" + std::to_string(area.height()) + "|" +
                      painter.font().toString().toStdString();
    for (const GraphChannel& channel : channels) {
      key += "|" + channel.name + "|" + channel.units + "|" + std::to_string(channel.colour);
    }
    if (key != legend_key_) {
      legend_key_ = key;
      legend_ = DrawLegend(channels, area.width(), area.height(), painter.font());
    }
    painter.drawImage(QPoint(area.left(), area.bottom() - legend_.height() + 1), legend_);
    area.setBottom(area.bottom() - legend_.height() - 1);
  }

  // Time range and the X labels (one line, two with the date).
  const auto [start, end] = model.VisibleTimeRange();
  const bool dated = model.ShowDateTime();
  const int x_labels = line + (dated ? metrics.lineSpacing() : 0) + 4;
  const bool right_axis = std::any_of(channels.begin(), channels.end(),
                                      [](const GraphChannel& c) { return c.axis == kAxisRightY; });
  // A fixed sample text sets the label width, so the plot does not shift sideways as the values
  // change.
  const int y_label_width = metrics.horizontalAdvance("-0.000000e+00");
  // The half line at the top leaves room for a value label centred on the highest row.
  QRect plot(area.left() + y_label_width + 4, area.top() + line / 2,
             area.width() - y_label_width - 4 - (right_axis ? y_label_width + 4 : 0),
             area.height() - x_labels - line / 2);
  // Too little room for a plot: only the background, title and legain appear, and the ranges kept
  // for zooming stay as they were.
  if (plot.width() < 8 || plot.height() < 8) return;

  // The columns of every channel, then the Y ranges from them.
  columns_.resize(channels.size());
  std::array<bool, 3> any{};
  std::array<std::pair<double, double>, 3> seen{};
  for (size_t c = 0; c < channels.size(); ++c) {
    const TrendBuffer* trend = model.Trend(channels[c].id);
    if (trend == nullptr) {
      // DrawTraces reads a full width of columns for every channel, so a channel without values
      // still needs unused ones.
      columns_[c].assign(static_cast<size_t>(plot.width()), TraceColumn{});
      continue;
    }
    const TraceRange range =
        BuildTraceColumns(*trend, start, end, plot.width(), model.LogValuesOnly(), &columns_[c]);
    if (!range.any) continue;
    const double low = range.low;
    const double high = range.high;
    auto& axis_seen = seen[static_cast<size_t>(channels[c].axis)];
    bool& axis_any = any[static_cast<size_t>(channels[c].axis)];
    // The first range on an axis is taken as it is; merging it with the initial zeros would pull 0
    // into the scale. Ranges of 50..60 and then 40..55 give 40..60.
    axis_seen = axis_any ? std::pair{std::min(axis_seen.first, low), std::max(axis_seen.second, high)}
                         : std::pair{low, high};
    axis_any = true;
  }
  std::vector<std::pair<double, double>> ranges(3, {0.0, 1.0});
  for (int32_t axis : {kAxisLeftY, kAxisRightY}) {
    const GraphAxis& setting = model.Axis(axis);
    // Only an autoscaled range is padded; a fixed one is used exactly as set. With nothing to
    // scale by, the axis shows 0..1.
    ranges[axis] = setting.autoscale ? (any[axis] ? PadRange(seen[axis].first, seen[axis].second)
                                                  : std::pair{0.0, 1.0})
                                     : std::pair{setting.min, setting.max};
    model.SetDrawnYRange(axis, ranges[axis]);
  }

  // Frame, grid and labels.
  painter.setPen(Qt::black);
  // The tick count follows from the room for labels: a plot 600 wide and a label of 56 plus 16
  // spacing ask for 8, and never fewer than 2.
  const std::vector<int64_t> time_ticks =
      TimeTicks(start, end, std::max(2, plot.width() / (metrics.horizontalAdvance("00:00:00") + 16)));
  const std::vector<double> value_ticks =
      ValueTicks(ranges[kAxisLeftY].first, ranges[kAxisLeftY].second, std::max(2, plot.height() / (line * 2)));
  const double x_scale = static_cast<double>(plot.width()) / static_cast<double>(end - start);
  // Maps values to rows with the same height - 1 scale as DrawTraces, so labels and grid lines
  // agree with the traces.
  auto value_row = [&](int32_t axis, double v) {
    return plot.top() + static_cast<int>((ranges[axis].second - v) / (ranges[axis].second - ranges[axis].first) *
                                         (plot.height() - 1));
  };
  QPen grid(QColor(210, 210, 210));
  grid.setStyle(Qt::DotLine);
  // Below ten seconds the labels include milliseconds, so ticks less than a second apart can be
  // told apart.
  const bool sub_second = end - start < static_cast<int64_t>(10 * kTicksPerSecond);
  for (int64_t t : time_ticks) {
    const int x = plot.left() + static_cast<int>((t - start) * x_scale);
    if (model.ShowGrid()) {
      painter.setPen(grid);
      painter.drawLine(x, plot.top(), x, plot.bottom());
    }
    painter.setPen(Qt::black);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
    const QDateTime when = LocalTimeOf(t);
    QString label = when.toString(sub_second ? "hh:mm:ss.zzz" : "hh:mm:ss");
    int label_width = metrics.horizontalAdvance(label);
    if (dated) {
      const QString date = when.toString("yyyy-MM-dd");
      label_width = std::max(label_width, metrics.horizontalAdvance(date));
      label += "\n" + date;
    }
    // A label near either end of the axis stays whole inside the graph.
    painter.drawText(TickLabelRect(x, label_width + 2, plot.bottom() + 4, x_labels, area),
                     Qt::AlignHCenter | Qt::AlignTop, label);
  }
  for (double v : value_ticks) {
    const int y = value_row(kAxisLeftY, v);
    if (model.ShowGrid()) {
      painter.setPen(grid);
      painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(area.left(), y - line / 2, y_label_width, line), Qt::AlignRight | Qt::AlignVCenter,
                     ValueLabel(v));
  }
  // The right axis gets labels but no grid lines, as the horizontal grid follows the left axis.
  if (right_axis) {
    for (double v : ValueTicks(ranges[kAxisRightY].first, ranges[kAxisRightY].second,
                               std::max(2, plot.height() / (line * 2)))) {
      const int y = value_row(kAxisRightY, v);
      painter.drawText(QRect(plot.right() + 6, y - line / 2, y_label_width, line),
                       Qt::AlignLeft | Qt::AlignVCenter, ValueLabel(v));
    }
  }

  // Comes after the grid so that the traces lie on top of it; the frame follows and covers the
  // edge pixels.
  DrawTraces(plot, model, ranges);
  painter.drawImage(plot.topLeft(), traces_);
  painter.setPen(Qt::black);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  if (model.XAxisLocked()) {
    painter.setPen(Qt::darkGray);
    painter.drawText(plot.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop,
                     LocalTimeOf(start).toString("yyyy-MM-dd hh:mm:ss") + " - " +
                         LocalTimeOf(end).toString("yyyy-MM-dd hh:mm:ss"));
  }
}

}  // namespace mv
