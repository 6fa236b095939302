/*
 * Fetches a device's cards and datalog settings through events. Tick creates the logger, listens
 * to it and sends the request; OnCards and OnSettings then each note their half, and the second to
 * arrive triggers close_. The model and port must be set before the first tick, which copies them
 * into the device.
 */
#include "app/devices/logger/retrieve_settings_progress.h"

namespace mv {

RetrieveSettingsProgress::RetrieveSettingsProgress(std::shared_ptr<const LoggerServices> services,
                                                   std::function<void()> close)
    : services_(std::move(services)), close_(std::move(close)) {}

RetrieveSettingsProgress::~RetrieveSettingsProgress() {
  // The device is shared through GetVantrelDevice and may live on, while its listeners capture
  // this; 0 means none was added.
  if (device_ && listener_ != 0) device_->RemoveListener(listener_);
}

void RetrieveSettingsProgress::Set(int32_t model, int16_t address, int32_t comm_type,
                                   int32_t comm_number) {
  model_ = model;
  address_ = address;
  comm_type_ = comm_type;
  comm_number_ = comm_number;
}

void RetrieveSettingsProgress::SetKorvinDevice(int16_t address, int32_t comm_type,
                                               int32_t comm_number) {
  Set(kLoggerTypeTwoSlots, address, comm_type, comm_number);
}

void RetrieveSettingsProgress::SetVantrelDevice(int16_t address, int32_t comm_type,
                                                int32_t comm_number) {
  Set(kLoggerTypeThirteenSlots, address, comm_type, comm_number);
}

void RetrieveSettingsProgress::Load() {
  bar_ = 0;
  configuration_received_ = false;
  settings_received_ = false;
}

void RetrieveSettingsProgress::Tick() {
  bar_ += kBarStep;
  if (bar_ >= kBarMaximum) bar_ = 0;
  if (device_) return;
  device_ = clsVantrelDevice::Create(services_);
  // A failed creation leaves device_ null, so the next tick tries again.
  if (!device_) return;
  // Listening starts before the device is selected, so a report raised during the calls below is
  // not missed.
  listener_ = device_->AddListener(
      {[this](const std::string&) { OnCards(); },
       [this](const std::string& settings) { OnSettings(settings); }});
  device_->SetDeviceType(model_);
  // A negative type also replaces the number: the defaults -1 and 0 are passed as -1 and -1.
  if (comm_type_ < 0) {
    device_->SelectDeviceEx(-1, -1, address_, true);
  } else {
    device_->SelectDeviceEx(comm_type_, comm_number_, address_, true);
  }
  device_->SetSlotConfiguration();
}

void RetrieveSettingsProgress::OnCards() {
  // A device whose slot text cannot be read still gives its logger.
  (void)device_->GetActualSlotConfiguration();
  configuration_received_ = true;
  // Settings that came first could not close the window; replaying them now does, as the
  // configuration flag is set.
  if (settings_received_) OnSettings(datalog_settings_);
}

void RetrieveSettingsProgress::OnSettings(const std::string& settings) {
  datalog_settings_ = settings;
  if (configuration_received_ && close_) close_();
  settings_received_ = true;
}

void RetrieveSettingsProgress::Cancel() {
  if (close_) close_();
}

}  // namespace mv
