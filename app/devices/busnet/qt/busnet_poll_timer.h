#ifndef MV_APP_DEVICES_BUSNET_QT_BUSNET_POLL_TIMER_H_
#define MV_APP_DEVICES_BUSNET_QT_BUSNET_POLL_TIMER_H_

#include <QObject>
#include <QTimer>

#include "controls/busnet/busnet_simulation.h"

namespace mv {

// Moves the simulated bus hardware from the window thread every
// `interval_ms`, so the controls' events arrive on that thread. The
// simulation must outlive the timer.
class BusnetPollTimer : public QObject {
  Q_OBJECT

 public:
  BusnetPollTimer(BusnetSimulation* simulation, int interval_ms, QObject* parent = nullptr);

 private:
  BusnetSimulation* simulation_;
  QTimer timer_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_QT_BUSNET_POLL_TIMER_H_
