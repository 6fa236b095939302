/*
 * Switches the window's input and the application's busy cursor together, once per change of
 * state.
 */
#include "app/devices/busnet/qt/busy_main_window.h"

#include <QApplication>
#include <QCursor>

namespace mv {

void BusyMainWindow::Set(bool busy) {
  // Qt stacks override cursors, so each one set needs exactly one restore; this test keeps them
  // paired.
  if (busy == busy_) return;
  busy_ = busy;
  if (window_ != nullptr) window_->setEnabled(!busy);
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace mv
