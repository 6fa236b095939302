/*
 * Moves the busy bar and asks for closing when no logger is set or it has no data left.
 */
#include "app/devices/logger/retrieve_datalog_progress.h"

namespace mv {

void RetrieveDatalogProgress::Tick() {
  bar_ += kBarStep;
  if (bar_ >= kBarMaximum) bar_ = 0;
  if ((!logger_ || !logger_->HasMeasurementData()) && close_) close_();
}

void RetrieveDatalogProgress::Cancel() {
  if (logger_) logger_->StopRetrieving();
  if (close_) close_();
}

}  // namespace mv
