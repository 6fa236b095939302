#ifndef MV_APP_DEVICES_BUSNET_QT_BUSY_MAIN_WINDOW_H_
#define MV_APP_DEVICES_BUSNET_QT_BUSY_MAIN_WINDOW_H_

#include <QPointer>
#include <QWidget>

namespace mv {

// The main window while an outside control works: its input is disabled
// and the busy cursor shown, and both given back when the control reports
// the end. Repeated reports of the same state change nothing, so the window
// never stays disabled after the last end report.
class BusyMainWindow {
 public:
  explicit BusyMainWindow(QWidget* window) : window_(window) {}
  ~BusyMainWindow() { Set(false); }
  BusyMainWindow(const BusyMainWindow&) = delete;
  BusyMainWindow& operator=(const BusyMainWindow&) = delete;

  void Set(bool busy);
  bool busy() const { return busy_; }

 private:
  QPointer<QWidget> window_;
  bool busy_ = false;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_QT_BUSY_MAIN_WINDOW_H_
