#ifndef MV_APP_DEVICES_LOGGER_RETRIEVE_SETTINGS_PROGRESS_H_
#define MV_APP_DEVICES_LOGGER_RETRIEVE_SETTINGS_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/devices/logger/vantrel_device.h"

namespace mv {

// The logic of the configuration-retrieval window (dlgRetrieveSettingsProgress):
// on its first tick it creates a logger of the chosen model, selects it with
// the configuration request and waits, with a moving bar, until the device
// has reported its cards (read into the logger) and its datalog settings,
// in either order; then it asks its window to close. There is no time-out:
// the user may cancel. User-interface thread only.
class RetrieveSettingsProgress {
 public:
  static constexpr int kBarMaximum = 10000;
  static constexpr int kBarStep = 100;

  // `close` closes the window (called at most once per close request).
  RetrieveSettingsProgress(std::shared_ptr<const LoggerServices> services,
                           std::function<void()> close);
  ~RetrieveSettingsProgress();
  RetrieveSettingsProgress(const RetrieveSettingsProgress&) = delete;
  RetrieveSettingsProgress& operator=(const RetrieveSettingsProgress&) = delete;

  // The model (Korvin or Vantrel) and where the device is; before Load.
  void SetKorvinDevice(int16_t address, int32_t comm_type, int32_t comm_number);
  void SetVantrelDevice(int16_t address, int32_t comm_type, int32_t comm_number);

  // The window opens: the bar at 0 and no flag set.
  void Load();
  // One timer tick (every 100 ms).
  void Tick();
  void Cancel();

  int bar_value() const { return bar_; }
  bool ConfigurationReceived() const { return configuration_received_; }
  bool SettingsReceived() const { return settings_received_; }
  const std::string& DatalogSettings() const { return datalog_settings_; }
  // The logger created on the first tick; null before it.
  VantrelPtr GetVantrelDevice() const { return device_; }

 private:
  void Set(int32_t model, int16_t address, int32_t comm_type, int32_t comm_number);
  void OnCards();
  void OnSettings(const std::string& settings);

  std::shared_ptr<const LoggerServices> services_;
  std::function<void()> close_;
  int32_t model_ = kLoggerTypeThirteenSlots;
  int16_t address_ = 1;
  int32_t comm_type_ = -1;
  int32_t comm_number_ = 0;
  VantrelPtr device_;
  uint32_t listener_ = 0;
  int bar_ = 0;
  bool configuration_received_ = false;
  bool settings_received_ = false;
  std::string datalog_settings_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_RETRIEVE_SETTINGS_PROGRESS_H_
