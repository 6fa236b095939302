#ifndef MV_COMMON_QT_SUB_WINDOW_PLACE_H_
#define MV_COMMON_QT_SUB_WINDOW_PLACE_H_

#include <QRect>
#include <QSize>

class QMdiSubWindow;

namespace mv {

// `wanted` (pixels, relative to the area) brought into an area of `area`:
// no larger than the area, no smaller than `least` while the area allows,
// and moved so that it lies within the area. An empty area leaves `wanted`.
QRect FitIntoArea(const QRect& wanted, const QSize& area, const QSize& least);

// The inside of the MDI area of `sub`; before the area has been laid out
// (an empty viewport) the primary screen's available size stands for it.
QSize SubWindowArea(const QMdiSubWindow* sub);

// Gives `sub` the place `wanted`, fitted into its area (FitIntoArea with the
// window's least size), so that no view opens outside the main window and
// none grows beyond the screen. Before its first showing a window counts its
// contents as empty: the main window fits it again when it first becomes
// active, with the least size its texts need.
void PlaceSubWindow(QMdiSubWindow* sub, const QRect& wanted);

}  // namespace mv

#endif  // MV_COMMON_QT_SUB_WINDOW_PLACE_H_
