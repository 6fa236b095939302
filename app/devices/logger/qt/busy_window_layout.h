#ifndef MV_APP_DEVICES_LOGGER_QT_BUSY_WINDOW_LAYOUT_H_
#define MV_APP_DEVICES_LOGGER_QT_BUSY_WINDOW_LAYOUT_H_

#include <functional>

#include <QDialog>
#include <QProgressBar>

namespace mv {

// Lays out a window that waits on a device: a bar "pgBar" without text over
// 0..`maximum` and below it, at the right, the button "CancelButton"
// (string 1061) that calls `cancel`. Returns the bar, owned by `window`.
QProgressBar* LayOutBusyWindow(QDialog* window, int maximum, std::function<void()> cancel);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_BUSY_WINDOW_LAYOUT_H_
