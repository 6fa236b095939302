/*
 * Polls the bus from a timer; the connection has this object as context and ends with it.
 */
#include "controls/logger/qt/bus_poll_timer.h"

namespace mv {

BusPollTimer::BusPollTimer(std::shared_ptr<LoggerBus> bus, int interval_ms, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  connect(&timer_, &QTimer::timeout, this, [this] { bus_->Poll(); });
  timer_.start(interval_ms);
}

}  // namespace mv
