/*
 * Fits a child window's wanted rectangle into the room there is: the room is measured first, then
 * the size is limited, then the position.
 */
#include "common/qt/sub_window_place.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>

namespace mv {

QRect FitIntoArea(const QRect& wanted, const QSize& area, const QSize& least) {
  if (area.isEmpty()) return wanted;
  // The area's limit is applied last and so beats the least size: wanted 100, least 300 and area
  // 250 give 250. This also keeps the area minus the size at 0 or more, as std::clamp needs.
  const int width = std::min(std::max(wanted.width(), least.width()), area.width());
  const int height = std::min(std::max(wanted.height(), least.height()), area.height());
  return QRect(std::clamp(wanted.left(), 0, area.width() - width),
               std::clamp(wanted.top(), 0, area.height() - height), width, height);
}

QSize SubWindowArea(const QMdiSubWindow* sub) {
  if (const QMdiArea* area = sub->mdiArea()) {
    // A main window just shown or resized lays its area out later: now.
    if (QLayout* layout = area->window()->layout()) layout->activate();
    const QSize inside = area->viewport()->size();
    if (!inside.isEmpty() && area->isVisible()) return inside;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableSize() : QSize();
}

void PlaceSubWindow(QMdiSubWindow* sub, const QRect& wanted) {
  sub->setGeometry(FitIntoArea(wanted, SubWindowArea(sub), sub->minimumSizeHint()));
}

}  // namespace mv
