/*
 * Implements a display window on top of a Qt MDI sub-window, converting between twips outside and
 * pixels inside. The widget is the content, while title, state, place and visibility are those of
 * the sub-window around it. A close runs through closeEvent, which asks QueryClose and, once
 * accepted, reports the view to the manager through Detach.
 */
#include "app/views/display/display_mdi_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/shell/window_placement.h"
#include "common/qt/sub_window_place.h"

namespace mv {
namespace {

// Integer division drops any part of a pixel, so a place read back can differ slightly from the
// twips given.
int Pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

DisplayMdiWindow::DisplayMdiWindow(ViewManager* manager, QMdiArea* area) : manager_(manager) {
  setAttribute(Qt::WA_DeleteOnClose);
  sub_window_ = area->addSubWindow(this);
  sub_window_->setAttribute(Qt::WA_DeleteOnClose);
  sub_window_->hide();
}

// The derived part is already gone here and view() is pure virtual, so a derived destructor must
// have called Detach first; this call then returns at once.
DisplayMdiWindow::~DisplayMdiWindow() { Detach(); }

void DisplayMdiWindow::Detach() {
  if (detached_) return;
  // Set before the manager is told, so a nested or later call cannot report the view twice.
  detached_ = true;
  manager_->Terminated(view());
}

void DisplayMdiWindow::closeEvent(QCloseEvent* event) {
  if (!QueryClose()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  if (event->isAccepted()) Detach();
}

std::string DisplayMdiWindow::Title() const { return sub_window_->windowTitle().toStdString(); }

void DisplayMdiWindow::SetTitle(const std::string& title) {
  sub_window_->setWindowTitle(QString::fromStdString(title));
}

int DisplayMdiWindow::WindowState() const {
  if (sub_window_->isMaximized()) return kWindowMaximized;
  if (sub_window_->isMinimized()) return kWindowMinimized;
  return kWindowNormal;
}

void DisplayMdiWindow::SetWindowState(int state) {
  if (state == kWindowMaximized) sub_window_->showMaximized();
  if (state == kWindowMinimized) sub_window_->showMinimized();
  if (state == kWindowNormal) sub_window_->showNormal();
}

TwipsRect DisplayMdiWindow::Placement() const {
  const QRect place = sub_window_->geometry();
  return {place.x() * kTwipsPerPixel, place.y() * kTwipsPerPixel, place.width() * kTwipsPerPixel,
          place.height() * kTwipsPerPixel};
}

void DisplayMdiWindow::Move(const TwipsRect& place) {
  PlaceSubWindow(sub_window_, QRect(Pixels(place.left), Pixels(place.top), Pixels(place.width),
                                    Pixels(place.height)));
}

void DisplayMdiWindow::Resize(int width, int height) {
  PlaceSubWindow(sub_window_, QRect(sub_window_->pos(), QSize(Pixels(width), Pixels(height))));
}

void DisplayMdiWindow::Show() { sub_window_->show(); }

// Tests the explicit hidden state, so a window that was shown still counts as visible while its
// main window is hidden.
bool DisplayMdiWindow::Visible() const { return !sub_window_->isHidden(); }

void DisplayMdiWindow::ShowAndActivate() {
  sub_window_->show();
  // Showing a minimized window leaves it minimized, so it is restored before it is activated.
  if (sub_window_->isMinimized()) sub_window_->showNormal();
  sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
}

void DisplayMdiWindow::Hide() { sub_window_->hide(); }

void DisplayMdiWindow::Close() { sub_window_->close(); }

DocumentView* DisplayViewOf(QWidget* widget) {
  // The cast gives null for a null pointer and for other widgets, including the QMdiSubWindow
  // itself; pass its content widget.
  auto* window = dynamic_cast<DisplayMdiWindow*>(widget);
  return window != nullptr ? window->view() : nullptr;
}

}  // namespace mv
