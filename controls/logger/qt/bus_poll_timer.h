#ifndef MV_CONTROLS_LOGGER_QT_BUS_POLL_TIMER_H_
#define MV_CONTROLS_LOGGER_QT_BUS_POLL_TIMER_H_

#include <QObject>
#include <QTimer>
#include <memory>

#include "controls/logger/logger_bus.h"

namespace mv {

// Drives a LoggerBus from the window thread: polls it every `interval_ms`,
// so the controls' events arrive on that thread, as hosts expect. The timer
// runs while the object lives.
class BusPollTimer : public QObject {
  Q_OBJECT

 public:
  BusPollTimer(std::shared_ptr<LoggerBus> bus, int interval_ms, QObject* parent = nullptr);

 private:
  std::shared_ptr<LoggerBus> bus_;
  QTimer timer_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_QT_BUS_POLL_TIMER_H_
