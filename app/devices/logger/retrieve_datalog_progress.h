#ifndef MV_APP_DEVICES_LOGGER_RETRIEVE_DATALOG_PROGRESS_H_
#define MV_APP_DEVICES_LOGGER_RETRIEVE_DATALOG_PROGRESS_H_

#include <functional>

#include "app/devices/logger/vantrel_device.h"

namespace mv {

// The logic of the modeless retrieval window (dlgRetrieveDatalogData): a
// busy bar that cycles every 10 s while the logger still holds data not
// retrieved; the window closes on the first tick after the device reported
// none, and Cancel ends the retrieval. User-interface thread only.
class RetrieveDatalogProgress {
 public:
  static constexpr int kBarMaximum = 10000;
  static constexpr int kBarStep = 100;

  explicit RetrieveDatalogProgress(std::function<void()> close) : close_(std::move(close)) {}

  void SetDevice(VantrelPtr logger) { logger_ = std::move(logger); }
  void Load() { bar_ = 0; }
  // One timer tick (every 100 ms).
  void Tick();
  void Cancel();
  int bar_value() const { return bar_; }

 private:
  std::function<void()> close_;
  VantrelPtr logger_;
  int bar_ = 0;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_RETRIEVE_DATALOG_PROGRESS_H_
