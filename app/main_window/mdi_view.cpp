/*
 * Puts a view's widget into an MDI child window and keeps the view manager informed of its end.
 * The constructor wraps the widget in a hidden child window, and the show methods act on that
 * window, not on the widget. An accepted close or the destructor leads to Detach, which reports to
 * the manager a single time. Placement travels through a property bag in twips and is turned back
 * into pixels on loading.
 */
#include "app/main_window/mdi_view.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/shell/view_place.h"
#include "app/shell/window_placement.h"
#include "common/qt/sub_window_place.h"

namespace mv {

MdiView::MdiView(std::string type_name, ViewManager* manager, QMdiArea* area)
    : type_name_(std::move(type_name)), manager_(manager) {
  // Both widget and child window delete themselves on close, so a pointer to the view must not be
  // used once a close was accepted.
  setAttribute(Qt::WA_DeleteOnClose);
  sub_window_ = area->addSubWindow(this);
  sub_window_->setAttribute(Qt::WA_DeleteOnClose);
  sub_window_->hide();
}

// Covers a view destroyed without a close, such as together with its area. The subclass part is
// already gone here, so the manager must not rely on subclass overrides.
MdiView::~MdiView() { Detach(); }

void MdiView::Detach() {
  if (detached_) return;
  // Set before the call, so that a nested close or the later destructor finds the work done.
  detached_ = true;
  manager_->Terminated(this);
}

void MdiView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) Detach();
}

void MdiView::SilentClose() { sub_window_->close(); }

std::string MdiView::Caption() const { return sub_window_->windowTitle().toStdString(); }

void MdiView::Show() { sub_window_->show(); }

void MdiView::ShowAndActivate() {
  sub_window_->show();
  if (sub_window_->isMinimized()) sub_window_->showNormal();
  sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
}

// Asks for the window's own hidden flag: a view that was shown still counts as visible while the
// main window is hidden.
bool MdiView::Visible() const { return !sub_window_->isHidden(); }

void MdiView::StoreWindowProperties(PropertyBag& bag, const std::string& section) const {
  const int state = sub_window_->isMaximized()   ? kWindowMaximized
                    : sub_window_->isMinimized() ? kWindowMinimized
                                                 : kWindowNormal;
  const QRect geometry = sub_window_->geometry();
  (void)bag.WriteProperty("Section", Variant(section.c_str()));
  // The normal state is left out of the record; only the other two are written.
  if (state != kWindowNormal) (void)bag.WriteProperty("WindowState", Variant(int16_t(state)));
  WriteViewPlace(bag, {geometry.x() * kTwipsPerPixel, geometry.y() * kTwipsPerPixel,
                       geometry.width() * kTwipsPerPixel, geometry.height() * kTwipsPerPixel});
}

void MdiView::LoadWindowProperties(const PropertyBag& bag) {
  int32_t state = kWindowNormal;
  // A state that cannot be converted to a number is treated as normal.
  if (FAILED(bag.ReadProperty("WindowState", Variant(int16_t{0})).ToInt32(&state))) {
    state = kWindowNormal;
  }
  if (state == kWindowMaximized) {
    // This also makes a hidden view visible, and the stored place is not read for this state.
    sub_window_->showMaximized();
    return;
  }
  if (state == kWindowMinimized) {
    sub_window_->showMinimized();
    return;
  }
  // A normal record does not restore a window that is already maximized or minimized, and its
  // place is then not applied.
  if (sub_window_->isMaximized() || sub_window_->isMinimized()) return;
  // A place no window can take leaves the window where it is.
  if (const std::optional<StoredViewPlace> place = ReadViewPlace(bag)) {
    PlaceSubWindow(sub_window_, QRect(place->left / kTwipsPerPixel, place->top / kTwipsPerPixel,
                                      place->width / kTwipsPerPixel,
                                      place->height / kTwipsPerPixel));
  }
}

}  // namespace mv
