/*
 * Runs the periodic passes on every fifth tick and the requested ones on the next tick.
 */
#include "app/shell/refresh_schedule.h"

namespace mv {
namespace {

void Run(const std::function<void()>& pass) {
  // Calling an empty std::function would throw, so unset passes are skipped.
  if (pass) pass();
}

}  // namespace

void RefreshSchedule::Tick(const Passes& passes) {
  if (++ticks_ >= kTicksPerSlowPass) {
    ticks_ = 0;
    Run(passes.activity);
    Run(passes.buffered);
    Run(passes.keep_awake);
  }
  if (connection_requested_) {
    Run(passes.connection);
    connection_requested_ = false;
  }
  if (contents_requested_) {
    Run(passes.contents);
    contents_requested_ = false;
  }
}

}  // namespace mv
