/*
 * Starts a repeating timer on construction and calls Poll at each timeout on a simulation it does
 * not own.
 */
#include "app/devices/busnet/qt/busnet_poll_timer.h"

namespace mv {

BusnetPollTimer::BusnetPollTimer(BusnetSimulation* simulation, int interval_ms, QObject* parent)
    : QObject(parent), simulation_(simulation) {
  connect(&timer_, &QTimer::timeout, this, [this] { simulation_->Poll(); });
  timer_.start(interval_ms);
}

}  // namespace mv
